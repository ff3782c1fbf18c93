// The asset folders searched for a device frame height: the picture set made for the
// screen's size class first, then the other two, then "fonts" and "Audio". Both bounds are
// strict: 768 pixels high is medium, 320 is small.
#pragma once

#include <string>
#include <vector>

namespace zest {

std::vector<std::string> resourceDirectoriesFor(float p_frameHeight);

} // namespace zest
