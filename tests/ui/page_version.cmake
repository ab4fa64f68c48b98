# cmake -DUI=<ui folder> -DVERSION=<the project's version> -P page_version.cmake: fails, naming the
# file, when the page's package (package.json, and its lock file) carries another version than the
# program's.
foreach(file package.json package-lock.json)
  file(READ ${UI}/${file} text)
  string(JSON version ERROR_VARIABLE missing GET "${text}" version)
  if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "${UI}/${file} has the version \"${version}\", the program ${VERSION}.")
  endif()
endforeach()
file(READ ${UI}/package-lock.json lock)
string(JSON version ERROR_VARIABLE missing GET "${lock}" packages "" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "${UI}/package-lock.json has the version \"${version}\" for the page, the program ${VERSION}.")
endif()
