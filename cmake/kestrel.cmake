# Helpers shared by the folders of the tree.

# kestrel_glob_sources(VAR DIR...): every .cpp/.c below DIR (not below a tests/ folder).
function(kestrel_glob_sources var)
  set(out)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND out ${found})
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# kestrel_include_deps(TARGET DIR...): a folder's deps.cmake links what the folder needs
# into TARGET (the variable KESTREL_TARGET names it there).
macro(kestrel_include_deps target)
  set(KESTREL_TARGET ${target})
  foreach(dir IN ITEMS ${ARGN})
    file(GLOB_RECURSE _deps CONFIGURE_DEPENDS ${dir}/deps.cmake)
    foreach(d IN LISTS _deps)
      include(${d})
    endforeach()
  endforeach()
endmacro()
