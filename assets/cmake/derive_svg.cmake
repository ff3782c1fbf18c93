# Makes one SVG from another at build time, so colour variants, mirrored figure parts and the
# desktop icon keep a single hand-drawn source.
#   cmake -DIN=src.svg -DOUT=dst.svg [-DMIRROR=1] [-DCOLOURS=#AAAAAA:#BBBBBB,...] [-DICON=SIZE] -P derive_svg.cmake
# MIRROR flips the picture left to right; COLOURS swaps colours (exact hex spellings); ICON centres
# the picture on a round badge of SIZE x SIZE.

if(NOT EXISTS "${IN}")
  message(FATAL_ERROR "Asset source missing: ${IN}")
endif()
file(READ "${IN}" svg)

if(COLOURS)
  string(REPLACE "," ";" pairs "${COLOURS}")
  foreach(pair IN LISTS pairs)
    string(REPLACE ":" ";" fromTo "${pair}")
    list(GET fromTo 0 from)
    list(GET fromTo 1 to)
    string(REPLACE "${from}" "${to}" svg "${svg}")
  endforeach()
endif()

string(REGEX MATCH "<svg[^>]*>" root "${svg}")
if(NOT root)
  message(FATAL_ERROR "${IN}: no <svg> element")
endif()
string(REGEX MATCH "width=\"([0-9.]+)\"" _ "${root}")
set(width "${CMAKE_MATCH_1}")
string(REGEX MATCH "height=\"([0-9.]+)\"" _ "${root}")
set(height "${CMAKE_MATCH_1}")
string(LENGTH "${root}" rootLength)
string(FIND "${svg}" "${root}" rootAt)
math(EXPR bodyAt "${rootAt} + ${rootLength}")
string(SUBSTRING "${svg}" ${bodyAt} -1 body)
string(FIND "${body}" "</svg>" endAt REVERSE)
string(SUBSTRING "${body}" 0 ${endAt} body)

if(MIRROR)
  set(body "<g transform=\"translate(${width} 0) scale(-1 1)\">${body}</g>")
endif()

if(ICON)
  # The picture, kept in proportion, fills 80 % of a sky-blue disc.
  set(inner "<svg x=\"10%\" y=\"10%\" width=\"80%\" height=\"80%\" viewBox=\"0 0 ${width} ${height}\">${body}</svg>")
  set(svg "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${ICON}\" height=\"${ICON}\" viewBox=\"0 0 100 100\">\n"
          "<circle cx=\"50\" cy=\"50\" r=\"47\" fill=\"#8BDEFF\" stroke=\"#3D3551\" stroke-width=\"3\"/>\n"
          "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#CBFEFF\"/>\n${inner}\n</svg>\n")
else()
  set(svg "${root}${body}</svg>\n")
endif()

file(WRITE "${OUT}.tmp" "${svg}")
file(RENAME "${OUT}.tmp" "${OUT}")
