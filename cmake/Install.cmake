# What `cmake --install` and the package put where (cmake/InstallLayout.cmake).
install(TARGETS tushuguan tushuguan-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tsg_excel tsg_camera tsg_download tsg_z3950 tsg_charts tsg_print
    LIBRARY DESTINATION ${TSG_INSTALL_MODULEDIR})
# What a new home starts with, read by the installation tool. The .keep
# markers only carry empty folders in git; the folders themselves are kept.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/home DESTINATION ${TSG_INSTALL_DATADIR}
    PATTERN .keep EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tushuguan.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tushuguan.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# And at the theme's usual sizes, for desktops that take no SVG
# (cmake/Programs.cmake).
foreach(size ${TSG_ICON_SIZES})
    install(FILES ${TSG_ICON_DIR}/tushuguan-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tushuguan.png)
endforeach()

# The date of the changelog's first entry is the release's: the AppStream
# metadata names it, and the package's files carry it as their time
# (SOURCE_DATE_EPOCH, when the environment sets none), so that two package
# builds of one commit give the same bytes.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- [^>]*>  " "" changelog_date "${changelog_trailer}")
execute_process(COMMAND date -u -d "${changelog_date}" +%Y-%m-%d OUTPUT_VARIABLE TSG_RELEASE_DATE
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed)
execute_process(COMMAND date -u -d "${changelog_date}" +%s OUTPUT_VARIABLE TSG_RELEASE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(date_failed OR NOT TSG_RELEASE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "packaging/changelog: no date in the first entry's trailer line")
endif()

# The AppStream metadata, under its component's name.
set(TSG_METAINFO_ID invalid.tushuguan.tushuguan)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/tushuguan.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/packaging/${TSG_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TSG_METAINFO_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages, with the project's version, and the changelog,
# compressed as Debian keeps them; gzip -n stores no name or time, so the
# same sources give the same bytes. The copyright file stays plain.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
foreach(page tushuguan.1 tushuguan-setup.1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${page} ${packaging_out}/${page} @ONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${packaging_out}/changelog COPYONLY)
set(compressed)
foreach(file tushuguan.1 tushuguan-setup.1 changelog)
    add_custom_command(OUTPUT ${packaging_out}/${file}.gz
        COMMAND gzip -9nkf ${file}
        DEPENDS ${packaging_out}/${file}
        WORKING_DIRECTORY ${packaging_out} VERBATIM)
    list(APPEND compressed ${packaging_out}/${file}.gz)
endforeach()
add_custom_target(tsg_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${packaging_out}/tushuguan.1.gz ${packaging_out}/tushuguan-setup.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/packaging/README.Debian
    ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --install` and cpack install what was built; they never start a
# build of their own (the build comes first: scripts/build.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
