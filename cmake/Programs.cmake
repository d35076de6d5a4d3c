# What the two programs carry besides their code: the version that
# --version prints (the project's, which the package has too), and the
# program's window icon. The icon is the PNG set of resources/desktop/icons,
# rendered from tushuguan.svg (`rsvg-convert -w N -h N`); Qt reads an SVG
# only through a plugin the program needs for nothing else. The install rules
# put the same files into the icon theme (cmake/Install.cmake).
set(TSG_ICON_SIZES 16 32 48 64 128 256)
set(TSG_ICON_DIR ${PROJECT_SOURCE_DIR}/resources/desktop/icons)

foreach(program tushuguan tushuguan-setup)
    target_compile_definitions(${program} PRIVATE TSG_VERSION="${PROJECT_VERSION}")
endforeach()

set(icon_files)
foreach(size ${TSG_ICON_SIZES})
    list(APPEND icon_files ${TSG_ICON_DIR}/tushuguan-${size}.png)
endforeach()
qt_add_resources(tushuguan tsg_icon PREFIX /icons BASE ${TSG_ICON_DIR} FILES ${icon_files})
