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
install(FILES ${PROJECT_SOURCE_DIR}/examples/NIVELEX.DBF
              ${PROJECT_SOURCE_DIR}/cmake/NIVELEX-EJEMPLO.txt
        DESTINATION ${THA_PROGRAM_DIR})
if(TARGET TransHoradexAulexa OR WIN32)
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
    install(CODE "
      set(applications \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
      set(THA_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${THA_PROGRAM_DIR}/TransHoradexAulexa\")
      configure_file(\"${PROJECT_SOURCE_DIR}/cmake/transhoradexaulexa.desktop.in\"
                     \"\${applications}/transhoradexaulexa.desktop\" @ONLY)
      message(STATUS \"Installing: \${applications}/transhoradexaulexa.desktop\")")
  endif()
endif()
