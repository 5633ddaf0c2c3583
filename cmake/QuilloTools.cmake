# How the build makes the tools. A tool is one folder, Sources/<Name>, whose CMakeLists.txt calls
# quillo_add_tool, and one add_subdirectory line in the top-level CMakeLists.txt, where the order
# of those lines is the suite's fixed order of tools.

# Every QML module's static plugin: quillo_register_qml_plugin(<plugin target> <plugin class name>)
# after qt_add_qml_module. The suite, its screenshots and its view tests import them all.
function(quillo_register_qml_plugin target classname)
    set_property(GLOBAL APPEND PROPERTY QUILLO_QML_PLUGIN_TARGETS ${target})
    set_target_properties(${target} PROPERTIES QUILLO_QML_PLUGIN_CLASS ${classname})
    quillo_precompile(${target} VIEWS)
endfunction()

# quillo_link_qml_plugins(<target> [<plugin target>...]): links the plugins into `target` and
# writes its QuilloQmlPlugins.h importing them. Without plugins named: every plugin registered so far.
function(quillo_link_qml_plugins target)
    set(plugins ${ARGN})
    if(NOT plugins)
        get_property(plugins GLOBAL PROPERTY QUILLO_QML_PLUGIN_TARGETS)
    endif()
    set(content "#pragma once\n#include <QtQml/QQmlExtensionPlugin>\n")
    foreach(plugin IN LISTS plugins)
        get_target_property(class ${plugin} QUILLO_QML_PLUGIN_CLASS)
        string(APPEND content "Q_IMPORT_QML_PLUGIN(${class})\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/${target}/QuilloQmlPlugins.h CONTENT "${content}")
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/${target})
    target_link_libraries(${target} PRIVATE ${plugins})
endfunction()

# quillo_add_tool(<Name>
#     CORE <sources>...              the engines, <Name>Tool (which exports the tool's descriptor)
#                                    and the stand-alone app object
#     [LIBRARIES <libraries>...]     what the core needs besides the kit and the platform
#     [VIEWS <sources>...]           C++ types of the tool's QML module (URI <Name>)
#     [QML <files>...]               the QML module's files
#     [VIEWS_LIBRARIES <libraries>...]
#     [VIEWS_HOOK]                   the views give the tool what only they can draw: <Name>Views.h
#                                    declares <Name>Views::attach(QObject &host, Platform &), called
#                                    with the suite's tool and with the stand-alone app object
#     [PROGRAM <name>]               the stand-alone program; the tool's name in lower case by default
#     [SCREENSHOTS <source>])        a program that renders the tool's pages: <program>-screenshots
#
# Makes <Name>Core and puts the tool on the suite's list. With QML files it also makes the views
# <Name>Views (plugin <Name>Plugin), the stand-alone program (the kit's tray host given the tool's
# descriptor) and the screenshot program; each links only the kit's and its own QML plugins.
# The folders of the given sources, as include folders: a tool's files lie in folders by concern.
function(quillo_source_folders out)
    set(folders "")
    foreach(source IN LISTS ARGN)
        get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${source} DIRECTORY)
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(quillo_add_tool name)
    cmake_parse_arguments(ARG "VIEWS_HOOK" "PROGRAM;SCREENSHOTS" "CORE;LIBRARIES;VIEWS;QML;VIEWS_LIBRARIES" ${ARGN})
    add_library(${name}Core STATIC ${ARG_CORE})
    quillo_source_folders(core_folders ${ARG_CORE})
    target_include_directories(${name}Core PUBLIC ${core_folders})
    target_link_libraries(${name}Core PUBLIC QuilloKit Platform Qt6::Core ${ARG_LIBRARIES})
    quillo_precompile(${name}Core CORE)
    set_property(GLOBAL APPEND PROPERTY QUILLO_TOOLS ${name})

    if(NOT ARG_QML)
        return()
    endif()
    qt_add_library(${name}Views STATIC)
    qt_add_qml_module(${name}Views
        URI ${name}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        SOURCES ${ARG_VIEWS}
        QML_FILES ${ARG_QML}
        IMPORTS QuilloKit
    )
    quillo_source_folders(views_folders ${ARG_VIEWS})
    target_include_directories(${name}Views PUBLIC ${views_folders})
    target_link_libraries(${name}Views PUBLIC ${name}Core QuilloKitViews Qt6::Quick Qt6::Widgets ${ARG_VIEWS_LIBRARIES})
    quillo_precompile(${name}Views VIEWS)
    quillo_register_qml_plugin(${name}Viewsplugin ${name}Plugin)
    set(hook_include "")
    set(hook "")
    if(ARG_VIEWS_HOOK)
        set_property(GLOBAL APPEND PROPERTY QUILLO_TOOL_VIEWS_HOOKS ${name})
        set(hook_include "#include \"${name}Views.h\"\n")
        set(hook ", &${name}Views::attach")
    endif()

    set(program ${ARG_PROGRAM})
    if(NOT program)
        string(TOLOWER ${name} program)
    endif()
    set(main ${CMAKE_BINARY_DIR}/generated/${program}/${program}-main.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT [[
// The stand-alone @program@: the kit's tray host given the tool's descriptor.
#include "@name@Tool.h"
@hook_include@#include "QuilloQmlPlugins.h"
#include "TrayAppHost.h"

int main(int argc, char *argv[])
{
    return runTrayApp(@name@Tool::descriptor(), argc, argv@hook@);
}
]] @ONLY)
    add_executable(${program} ${main})
    target_link_libraries(${program} PRIVATE ${name}Views)
    quillo_precompile(${program} VIEWS)
    quillo_link_qml_plugins(${program} QuilloKitViewsplugin ${name}Viewsplugin)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

    if(ARG_SCREENSHOTS)
        add_executable(${program}-screenshots ${ARG_SCREENSHOTS})
        target_link_libraries(${program}-screenshots PRIVATE ${name}Views Qt6::Widgets)
        quillo_precompile(${program}-screenshots VIEWS)
        quillo_link_qml_plugins(${program}-screenshots QuilloKitViewsplugin ${name}Viewsplugin)
        set_target_properties(${program}-screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    endif()
endfunction()

# quillo_write_tool_list([MENU_BAR_PRIORITY <Name>...])
# After the tools: the library QuilloTools with the list of their descriptors in the order they
# were added (QuilloTools::all()), linked with every tool's core, and the tools whose menu-bar
# picture may take the suite glyph's place, the first one that offers one winning
# (QuilloTools::menuBarPriority()).
function(quillo_write_tool_list)
    cmake_parse_arguments(ARG "" "" "MENU_BAR_PRIORITY" ${ARGN})
    get_property(tools GLOBAL PROPERTY QUILLO_TOOLS)
    set(includes "")
    set(entries "")
    foreach(tool IN LISTS tools)
        string(APPEND includes "#include \"${tool}Tool.h\"\n")
        string(APPEND entries "        &${tool}Tool::descriptor(),\n")
    endforeach()
    set(priority_entries "")
    foreach(tool IN LISTS ARG_MENU_BAR_PRIORITY)
        if(NOT tool IN_LIST tools)
            message(FATAL_ERROR "MENU_BAR_PRIORITY names ${tool}, which is no tool of this build")
        endif()
        string(APPEND priority_entries "        &${tool}Tool::descriptor(),\n")
    endforeach()
    set(source ${CMAKE_BINARY_DIR}/generated/QuilloTools/QuilloTools.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT [[
// Written by the build from the tools it adds, in the suite's fixed order.
@includes@
const std::vector<const ToolDescriptor *> &QuilloTools::all()
{
    static const std::vector<const ToolDescriptor *> tools{
@entries@    };
    return tools;
}

const std::vector<const ToolDescriptor *> &QuilloTools::menuBarPriority()
{
    static const std::vector<const ToolDescriptor *> tools{
@priority_entries@    };
    return tools;
}

const ToolDescriptor *QuilloTools::find(const QString &slug)
{
    for (const ToolDescriptor *tool : all()) {
        if (tool->app.slug == slug)
            return tool;
    }
    return nullptr;
}
]] @ONLY)
    add_library(QuilloTools STATIC ${source})
    list(TRANSFORM tools APPEND Core OUTPUT_VARIABLE cores)
    target_link_libraries(QuilloTools PUBLIC QuilloKit ${cores})

    # QuilloToolViews::attach: every tool's views hook, for the suite's tools.
    get_property(hooks GLOBAL PROPERTY QUILLO_TOOL_VIEWS_HOOKS)
    set(includes "")
    set(calls "")
    foreach(tool IN LISTS hooks)
        string(APPEND includes "#include \"${tool}Views.h\"\n")
        string(APPEND calls "    ${tool}Views::attach(host, platform);\n")
    endforeach()
    set(source ${CMAKE_BINARY_DIR}/generated/QuilloTools/QuilloToolViews.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT [[
// Written by the build from the tools whose views have a hook.
#include "ToolViews.h"
@includes@
void QuilloToolViews::attach(QObject &host, Platform &platform)
{
@calls@}
]] @ONLY)
    add_library(QuilloToolViews STATIC ${source})
    list(TRANSFORM hooks APPEND Views OUTPUT_VARIABLE views)
    target_link_libraries(QuilloToolViews PUBLIC QuilloKit ${views})
endfunction()
