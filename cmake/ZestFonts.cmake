# zest_find_font(OUT PATTERN FILE): where fontconfig finds the font file named FILE for PATTERN
# ("DejaVu Sans:style=Bold"), so that no folder of the system's is written in; empty where there
# is no fc-match or it matches some other file (its stand-in for a font not installed).
function(zest_find_font out pattern file)
  find_program(ZEST_FC_MATCH fc-match)
  set(found "")
  if(ZEST_FC_MATCH)
    execute_process(COMMAND ${ZEST_FC_MATCH} --format=%{file} "${pattern}" OUTPUT_VARIABLE path
      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(name "${path}" NAME)
    if(name STREQUAL file)
      set(found "${path}")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
