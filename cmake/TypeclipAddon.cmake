# typeclip_addon_part(NAME SOURCES src...)
# A static library of code that goes into the deliverables: position
# independent, its symbols hidden, and no unique symbols (they would keep an
# unloaded add-on image in memory and its globals alive).
function(typeclip_addon_part name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC be ${P_LIBS})
endfunction()

# The dynamic linker of the toolchain, for the deliverables' PT_INTERP:
# the one a plain executable built here names.
function(typeclip_find_interpreter out)
  set(dir ${PROJECT_BINARY_DIR}/CMakeFiles/typeclip_interp)
  file(WRITE ${dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} ${dir}/probe.c -o ${dir}/probe
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(NOT failed)
    file(STRINGS ${dir}/probe interp REGEX "^/[^ ]*/ld[^ /]*\\.so[.0-9]*$"
      LIMIT_COUNT 1)
  endif()
  if(NOT interp)
    message(FATAL_ERROR "cannot find the dynamic linker of ${CMAKE_C_COMPILER}")
  endif()
  set(${out} ${interp} PARENT_SCOPE)
endfunction()

# The system Tracker add-on folder under the prefix: the layer finds it
# beside the library folder it was loaded from.
set(TYPECLIP_INSTALL_ADDONDIR ${CMAKE_INSTALL_LIBDIR}/typeclip/add-ons/Tracker)

if(NOT TYPECLIP_INTERP)
  typeclip_find_interpreter(interp)
  set(TYPECLIP_INTERP ${interp} CACHE STRING
    "Dynamic linker named by the deliverables")
endif()
set(TYPECLIP_START_SOURCE
  ${PROJECT_SOURCE_DIR}/frame/addon_start_${CMAKE_SYSTEM_PROCESSOR}.S)
if(NOT EXISTS ${TYPECLIP_START_SOURCE})
  message(FATAL_ERROR "no program entry for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# typeclip_runpath(TARGET INSTALLED)
# The library search path of a program that is installed at INSTALLED (a
# path under the prefix; "" when it is not installed): the build's library
# folder while it runs from the build tree, and once installed the
# install's own absolute library folder, LIBDIR under the prefix that the
# install is given. Never $ORIGIN: a copy started below a folder that
# others can write would load their libraries, and without /proc the
# loader cannot work $ORIGIN out at all. The install edits the built path
# in place, so the built one is made long enough for any prefix of up to
# a thousand bytes by naming the build's folder again (which the loader
# searches once). CMake's own edit in place ends the built path with an
# empty entry, which the loader takes as the current folder.
function(typeclip_runpath target installed)
  set(build_rpath "${PROJECT_BINARY_DIR}/lib")
  string(LENGTH "${build_rpath}" build_length)
  while(build_length LESS 1024)
    string(APPEND build_rpath ":${PROJECT_BINARY_DIR}/lib")
    string(LENGTH "${build_rpath}" build_length)
  endwhile()
  set_target_properties(${target} PROPERTIES
    SKIP_BUILD_RPATH ON INSTALL_RPATH "")
  target_link_options(${target} PRIVATE "LINKER:-rpath,${build_rpath}")
  if(installed STREQUAL "")
    return()
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(install_rpath "${CMAKE_INSTALL_LIBDIR}")
  else()
    set(install_rpath "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  # A library folder the loader searches anyway (/usr's, where the Debian
  # package puts libbe) is left out: the program then names none.
  set(default_folders /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib
    /lib/${CMAKE_LIBRARY_ARCHITECTURE} /lib)
  install(CODE "set(typeclip_file
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\")
    set(typeclip_default_folders \"${default_folders}\")
    list(FIND typeclip_default_folders \"${install_rpath}\" typeclip_default)
    if(NOT typeclip_default EQUAL -1)
      file(RPATH_REMOVE FILE \"\${typeclip_file}\")
    else()
      file(RPATH_CHANGE FILE \"\${typeclip_file}\"
        OLD_RPATH \"${build_rpath}\" NEW_RPATH \"${install_rpath}\")
    endif()")
endfunction()

# typeclip_addon(NAME [TEST] SOURCES src... LIBS part...)
# One deliverable: a single file in bin/ that Tracker loads as an add-on
# image and that runs as a program. It is installed into the system
# Tracker add-on folder, LIBDIR/typeclip/add-ons/Tracker, where the host
# finds it by name for every user. It is linked as a shared object (the C
# library refuses to load a position-independent executable as a library)
# and given a program interpreter and an entry of its own, so that the
# kernel can start it too. The build then attaches its application
# resources after the ELF image. With TEST it lands in tests/ and is not
# installed.
function(typeclip_addon name)
  cmake_parse_arguments(A "TEST" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES}
    ${TYPECLIP_START_SOURCE}
    ${PROJECT_SOURCE_DIR}/frame/addon_interp.c)
  target_compile_definitions(${name} PRIVATE
    "TYPECLIP_INTERP=\"${TYPECLIP_INTERP}\"")
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
  target_link_options(${name} PRIVATE -Wl,-e,typeclip_start)
  target_link_libraries(${name} PRIVATE ${A_LIBS} be)
  add_dependencies(${name} rsrc)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND rsrc attach $<TARGET_FILE:${name}>
    COMMENT "Attaching the application resources to ${name}"
    VERBATIM)
  if(A_TEST)
    typeclip_runpath(${name} "")
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  else()
    # A program: executable, whatever mode shared objects get by default.
    install(TARGETS ${name} LIBRARY DESTINATION ${TYPECLIP_INSTALL_ADDONDIR}
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    typeclip_runpath(${name} "${TYPECLIP_INSTALL_ADDONDIR}/${name}")
    set(installed
      "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TYPECLIP_INSTALL_ADDONDIR}/${name}")
    # A stripped install drops what follows the ELF image: attach again.
    install(CODE "execute_process(COMMAND \"$<TARGET_FILE:rsrc>\" attach
      \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endfunction()
