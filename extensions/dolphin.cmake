# Dolphin's menu plugin (C++ and Qt), built against the KIO of the KDE
# Frameworks found, 6 (Debian 13) or else 5 (Debian 12), from one source.
# Dolphin loads file item action plugins from kfN/kfileitemaction below
# each folder of Qt's plugin path: the system's, and those that
# QT_PLUGIN_PATH names. Included by CMakeLists.txt beside the other file
# managers' extensions; skipped, and said so, without KIO's development
# package.

# Debian 12's folder, for a build without KIO.
set(TYPECLIP_dolphin_BELOW kf5/kfileitemaction CACHE INTERNAL
  "Where Dolphin's plugins lie below a folder of Qt's plugin path")
set(TYPECLIP_dolphin_SYSTEM_FOLDER
  /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt5/plugins/kf5/kfileitemaction
  CACHE INTERNAL "")
set(TYPECLIP_dolphin_DESTINATION
  lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt5/plugins/kf5/kfileitemaction
  CACHE INTERNAL "")

set(TYPECLIP_DOLPHIN_LIBRARY "" CACHE INTERNAL "")
set(TYPECLIP_DOLPHIN_PLUGIN_PATH "" CACHE INTERNAL "")
find_package(KF6KIO CONFIG QUIET)
if(KF6KIO_FOUND)
  set(frameworks 6)
  set(qt_plugins ${QT6_INSTALL_PLUGINS})
else()
  find_package(KF5KIO CONFIG QUIET)
  if(NOT KF5KIO_FOUND)
    message(STATUS "File manager extension for dolphin skipped: KIO not "
      "found (install libkf5kio-dev on Debian 12, libkf6kio-dev on 13)")
    return()
  endif()
  set(frameworks 5)
  # Qt 5 tells its plugin folder through qmake alone.
  get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
  execute_process(COMMAND ${qmake} -query QT_INSTALL_PLUGINS
    OUTPUT_VARIABLE qt_plugins OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(RELATIVE_PATH qt_plugins /usr ${qt_plugins})
endif()
typeclip_type_reader_library()

set(below kf${frameworks}/kfileitemaction)
set(TYPECLIP_dolphin_BELOW ${below} CACHE INTERNAL
  "Where Dolphin's plugins lie below a folder of Qt's plugin path")
set(TYPECLIP_dolphin_SYSTEM_FOLDER /usr/${qt_plugins}/${below} CACHE INTERNAL
  "Where dolphin loads extensions from")
set(TYPECLIP_dolphin_DESTINATION ${qt_plugins}/${below} CACHE INTERNAL
  "Where the install puts the dolphin extension, below its prefix")
# The library package the plugin depends on, for the package's test.
set(TYPECLIP_DOLPHIN_LIBRARY libkf${frameworks}kiowidgets${frameworks}
  CACHE INTERNAL "The Debian package of the KIO widgets library")
# The build tree's folder for QT_PLUGIN_PATH.
set(TYPECLIP_DOLPHIN_PLUGIN_PATH ${PROJECT_BINARY_DIR}/lib/file-managers/qt
  CACHE INTERNAL "The folder to name in QT_PLUGIN_PATH for the build's plugin")

add_library(typeclip-dolphin MODULE dolphin_type_menu.cpp)
target_link_libraries(typeclip-dolphin PRIVATE KF${frameworks}::KIOWidgets
  typeclip_type_reader)
set_target_properties(typeclip-dolphin PROPERTIES
  PREFIX ""
  AUTOMOC ON
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${TYPECLIP_DOLPHIN_PLUGIN_PATH}/${below})
target_link_options(typeclip-dolphin PRIVATE -Wl,--no-undefined)
install(TARGETS typeclip-dolphin LIBRARY
  DESTINATION ${TYPECLIP_dolphin_DESTINATION}
  COMPONENT file_manager_dolphin)
list(APPEND built dolphin)
