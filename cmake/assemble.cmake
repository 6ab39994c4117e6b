# Assembles the game's folder.
#   OWN_DIRS     '|'-separated trees of the game's own files: copied on every build
#                when they differ, so the folder always holds what this build made.
#   PLAYER_DIRS  '|'-separated trees of files a player may change (saves, maps and
#                their profiles, presets, the roster and its portraits): copied only
#                where missing, so a player's edits are never overwritten.
#   DEST         the game's folder.
string(REPLACE "|" ";" own_dirs "${OWN_DIRS}")
string(REPLACE "|" ";" player_dirs "${PLAYER_DIRS}")

foreach(sub data data/sfx data/music maps missions saves ai)
  file(MAKE_DIRECTORY "${DEST}/${sub}")
endforeach()

foreach(src IN LISTS own_dirs)
  if(IS_DIRECTORY "${src}")
    file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*")
    foreach(f IN LISTS files)
      get_filename_component(d "${DEST}/${f}" DIRECTORY)
      file(MAKE_DIRECTORY "${d}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}/${f}" "${DEST}/${f}"
                      RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not copy ${src}/${f} to ${DEST}/${f}")
      endif()
    endforeach()
  endif()
endforeach()

foreach(src IN LISTS player_dirs)
  if(IS_DIRECTORY "${src}")
    file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*")
    foreach(f IN LISTS files)
      if(NOT EXISTS "${DEST}/${f}")
        get_filename_component(d "${DEST}/${f}" DIRECTORY)
        file(MAKE_DIRECTORY "${d}")
        file(COPY "${src}/${f}" DESTINATION "${d}")
      endif()
    endforeach()
  endif()
endforeach()
