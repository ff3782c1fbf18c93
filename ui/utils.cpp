/*
 * Keeps one process-wide scene number, which reads as splash until set.
 */
#include "utils.h"

namespace zest {
namespace {
int g_sceneNumber = 0;
}

void Utils::setSceneNumber(int p_number) { g_sceneNumber = p_number; }
int Utils::getSceneNumber() { return g_sceneNumber; }

} // namespace zest
