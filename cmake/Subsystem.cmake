# One static library per subsystem folder; sources are picked up by glob so
# adding a window or a service needs no edit here.
add_compile_options(-Wall -Wextra)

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
endfunction()
