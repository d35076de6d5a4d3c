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
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${packaging_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --install` and cpack install what was built; they never start a
# build of their own (the build comes first: scripts/build.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
