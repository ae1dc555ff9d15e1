# The installed program directory: both programs side by side with what they look for beside
# themselves (NIVELEX.DBF, the help, and Horadex.ini, which the desktop program writes there), as
# on Windows. On Linux it lies under lib/, with links in bin/ and a desktop entry.
include(GNUInstallDirs)
if(WIN32)
  set(THA_PROGRAM_DIR "." CACHE STRING "Program directory, relative to the installation prefix")
else()
  set(THA_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/TransHoradexAulexa"
      CACHE STRING "Program directory, relative to the installation prefix")
endif()

set(THA_INSTALLED_PROGRAMS horadex-aulexa)
if(TARGET TransHoradexAulexa)
  list(APPEND THA_INSTALLED_PROGRAMS TransHoradexAulexa)
endif()
install(TARGETS ${THA_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${THA_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/NIVELEX-EJEMPLO.txt DESTINATION ${THA_PROGRAM_DIR})
# The example level table goes in only where the program directory has none: the table a school
# put there, the platform's own, is never replaced by an update.
install(CODE "
  set(level_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${THA_PROGRAM_DIR}\")
  file(GLOB existing \"\${level_dir}/[Nn][Ii][Vv][Ee][Ll][Ee][Xx].[Dd][Bb][Ff]\")
  if(existing)
    message(STATUS \"Keeping: \${existing}\")
  else()
    file(INSTALL \"${PROJECT_SOURCE_DIR}/examples/NIVELEX.DBF\" DESTINATION \"\${level_dir}\")
  endif()")
# The Windows program's help file.
if(TARGET tha_win32_help)
  install(FILES ${CMAKE_BINARY_DIR}/AULEXA.chm DESTINATION ${THA_PROGRAM_DIR})
endif()
if(TARGET TransHoradexAulexa)
  file(GLOB THA_INSTALLED_HELP ${PROJECT_SOURCE_DIR}/app/help/*)
  install(FILES ${THA_INSTALLED_HELP} DESTINATION ${THA_PROGRAM_DIR}/help)
endif()

if(UNIX AND NOT APPLE)
  # Links and the desktop entry name the program directory under the prefix given at install time
  # (cmake --install --prefix), which may differ from the one configured.
  foreach(program ${THA_INSTALLED_PROGRAMS})
    install(CODE "
      set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${bin}\")
      file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
           \"\${CMAKE_INSTALL_PREFIX}/${THA_PROGRAM_DIR}/${program}\")
      message(STATUS \"Installing: \${bin}/${program} -> \${target}\")
      file(CREATE_LINK \"\${target}\" \"\${bin}/${program}\" SYMBOLIC)")
  endforeach()
  if(TARGET TransHoradexAulexa)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/transhoradexaulexa.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(CODE "
      set(applications \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
      set(THA_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${THA_PROGRAM_DIR}/TransHoradexAulexa\")
      configure_file(\"${PROJECT_SOURCE_DIR}/cmake/transhoradexaulexa.desktop.in\"
                     \"\${applications}/transhoradexaulexa.desktop\" @ONLY)
      message(STATUS \"Installing: \${applications}/transhoradexaulexa.desktop\")")
  endif()
endif()
