# cmake -DSRC=<src dir> -DWIDGETS_DIR=<QtWidgets include dir> -P check_layers.cmake
#
# Holds the layering of the sources: each folder may include only the folders
# listed for it below, and nothing outside ui/ may include a widget header.
# Prints every forbidden include and fails when there is one.

# Folder -> folders its files may include (besides itself).
set(allowed_util "")
set(allowed_i18n "util")
set(allowed_protocol "util")
set(allowed_buslink "protocol;util")
set(allowed_model "protocol;util")
set(allowed_app "i18n;util")
set(allowed_operations "buslink;model;protocol;util")
set(allowed_sim "util")
set(allowed_sim/main "sim;util")
set(allowed_cli "operations;buslink;model;protocol;app;i18n;util")
set(allowed_ui/common "buslink;protocol;i18n;util")
set(allowed_ui/workspace "ui/common;operations;buslink;model;protocol;app;i18n;util")
set(allowed_ui/cards "ui/common;operations;buslink;model;protocol;app;i18n;util")
set(allowed_ui/shell
    "ui/workspace;ui/cards;ui/common;operations;buslink;model;protocol;app;i18n;util")
# The window program's main() also starts the simulated door station for --demo.
set(allowed_ui "ui/shell;ui/common;sim;app;i18n;util")
set(folders util i18n protocol buslink model app operations sim sim/main cli ui/common
    ui/workspace ui/cards ui/shell ui)

if(NOT SRC)
    message(FATAL_ERROR "SRC not given")
endif()

# The folder (a key of the table) that a path below SRC belongs to.
function(folder_of path out)
    get_filename_component(dir ${path} DIRECTORY)
    file(RELATIVE_PATH rel ${SRC} ${dir})
    if(rel STREQUAL "")
        set(rel ".")
    endif()
    set(${out} ${rel} PARENT_SCOPE)
endfunction()

set(errors 0)
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
foreach(f ${files})
    folder_of(${f} from)
    list(FIND folders ${from} known)
    if(known EQUAL -1)
        message("${f}: folder '${from}' has no place in the layers")
        math(EXPR errors "${errors} + 1")
        continue()
    endif()
    set(may ${from} ${allowed_${from}})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(target ${CMAKE_MATCH_1})
            get_filename_component(to ${target} DIRECTORY)
            if(to STREQUAL "")
                continue() # a file beside the includer
            endif()
            # ui/common/X.h -> ui/common; sim/X.h -> sim
            list(FIND folders ${to} toKnown)
            if(toKnown EQUAL -1)
                message("${f}: includes \"${target}\" from no known folder")
                math(EXPR errors "${errors} + 1")
            else()
                list(FIND may ${to} ok)
                if(ok EQUAL -1)
                    message("${f}: ${from} may not include \"${target}\"")
                    math(EXPR errors "${errors} + 1")
                endif()
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(header ${CMAKE_MATCH_1})
            if(NOT from MATCHES "^ui")
                if(header MATCHES "^QtWidgets/" OR (WIDGETS_DIR AND EXISTS ${WIDGETS_DIR}/${header}))
                    message("${f}: widget header <${header}> outside ui/")
                    math(EXPR errors "${errors} + 1")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

if(errors GREATER 0)
    message(FATAL_ERROR "${errors} forbidden include(s)")
endif()
list(LENGTH files n)
message("layers hold over ${n} files")
