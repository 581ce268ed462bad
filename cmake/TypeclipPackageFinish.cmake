# Run by CPack on what it installed for the packages, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): compresses the manual pages and gives each
# package the copyright file and changelog that Debian wants in its
# documentation folder, /usr/share/doc/PACKAGE.
file(GLOB components LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(staged IN LISTS components)
  if(NOT IS_DIRECTORY "${staged}")
    continue()
  endif()
  get_filename_component(component "${staged}" NAME)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  if(NOT package)
    continue()
  endif()
  set(usr "${staged}${CPACK_PACKAGING_INSTALL_PREFIX}")

  file(GLOB_RECURSE pages "${usr}/share/man/*.[1-9]")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  set(doc "${usr}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
  file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: typeclip
Comment: Built from the typeclip sources with CPack.

Files: *
Copyright: 2026-2027 the typeclip authors
License: none
 No licence has been chosen for typeclip yet: all rights are reserved by
 its authors.
")
  file(WRITE "${doc}/changelog"
"${package} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Built from the typeclip sources, version ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
  execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${doc}/copyright" "${doc}/changelog.gz"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
