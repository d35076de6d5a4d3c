# One static library per subsystem folder; sources are picked up by glob so
# adding a window or a service needs no edit here.
add_compile_options(-Wall -Wextra)

# A precompiled header's bytes differ from build to build, so checkouts that
# share one compiler cache never share an object compiled with it. With
# TSG_PCH off nothing is included for a source but what it includes itself:
# the cache serves every checkout, and the build proves each source stands
# on its own.
option(TSG_PCH "Compile with the shared precompiled header" ON)

# One precompiled header for every target, owned by a tiny object library.
if(TSG_PCH)
    file(WRITE ${CMAKE_BINARY_DIR}/pch_owner.cpp "// owner of the shared precompiled header\n")
    add_library(tsg_pch OBJECT ${CMAKE_BINARY_DIR}/pch_owner.cpp)
    target_link_libraries(tsg_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
    target_precompile_headers(tsg_pch PRIVATE <QtCore> <QtGui> <QtWidgets> <QtSql>)
endif()

function(tsg_use_pch target)
    if(TSG_PCH)
        target_precompile_headers(${target} REUSE_FROM tsg_pch)
    endif()
endfunction()

# Autogen does not notice a header that a re-glob adds: when the file list
# changes, drop its stamp so moc looks at every header again.
function(tsg_refresh_autogen target sources)
    string(REPLACE ";" "\n" source_list "${sources}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
    set(old_list "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old_list)
    endif()
    if(NOT old_list STREQUAL "${source_list}\n")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        file(WRITE ${list_file} "${source_list}\n")
    endif()
endfunction()

function(tsg_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(tsg_${name} STATIC ${sources})
    tsg_refresh_autogen(tsg_${name} "${sources}")
    target_include_directories(tsg_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tsg_${name} PUBLIC ${ARG_DEPENDS})
    tsg_use_pch(tsg_${name})
endfunction()
