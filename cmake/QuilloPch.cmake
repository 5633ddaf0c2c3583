# Precompiled headers. Most of a file's compile time goes into the Qt, standard-library and
# GoogleTest headers it includes, the same in every file. Each of three kinds of target reuses one
# precompiled set of them, made once by a host target of that kind:
#   CORE   the engines and the platform (Qt Core, Gui, D-Bus)
#   VIEWS  the QML modules and the programs that show them (adds Qml, Quick, Widgets)
#   TESTS  the test programs (adds GoogleTest)
# A target joins with quillo_precompile(<target> CORE|VIEWS|TESTS). A reused set is only valid
# where the compile options match the host's (the compiler warns "not used because" otherwise): a
# target must define every macro the host defines, and may define more only where the precompiled
# headers never name them. So each host links the fewest libraries its kind of target links. Files
# compiled with their own instruction-set options set SKIP_PRECOMPILE_HEADERS. QUILLO_PCH (the top-level CMakeLists.txt) turns them on and off.

# Further compile options of the test programs' own code (Tests/CMakeLists.txt), which their
# precompiled headers share. Unoptimised and with line tables only (a backtrace still names file and
# line), a test file compiles in about 40% of the time; the code under test keeps its own options.
# A Debug build keeps its full debug information in the tests too.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(quillo_test_code_default "")
else()
    set(quillo_test_code_default "-O0;-g1")
endif()
set(QUILLO_TEST_CODE_OPTIONS "${quillo_test_code_default}" CACHE STRING "Further compile options of the test programs' own code")

set(quillo_pch_core
    <algorithm> <array> <atomic> <cmath> <functional> <map> <memory> <mutex> <optional> <utility> <vector>
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QHash> <QtCore/QSet> <QtCore/QVariant> <QtCore/QPointer> <QtCore/QDir> <QtCore/QFile>
    <QtCore/QFileInfo> <QtCore/QDateTime> <QtCore/QUrl> <QtCore/QTimer> <QtCore/QCoreApplication>
    <QtCore/QJsonArray> <QtCore/QJsonObject> <QtCore/QJsonDocument> <QtGui/QImage>)
set(quillo_pch_views ${quillo_pch_core}
    <QtGui/QGuiApplication> <QtGui/QPainter> <QtQml/QQmlEngine> <QtQml/QQmlComponent> <QtQml/QQmlContext>
    <QtQml/QJSEngine> <QtQml/QJSValue> <QtQml/qqml.h> <QtQml/qqmlprivate.h> <QtQuick/QQuickItem>
    <QtQuick/QQuickWindow> <QtWidgets/QApplication>)
set(quillo_pch_tests ${quillo_pch_core}
    <QtCore/QTemporaryDir> <QtCore/QProcess> <gtest/gtest.h>)

function(quillo_add_pch_host kind)
    cmake_parse_arguments(ARG "" "" "LIBRARIES;HEADERS" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/generated/pch/QuilloPch${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The host of the ${kind} precompiled headers.\n")
    add_library(QuilloPch${kind} OBJECT ${source})
    set_target_properties(QuilloPch${kind} PROPERTIES AUTOMOC OFF)
    target_link_libraries(QuilloPch${kind} PRIVATE ${ARG_LIBRARIES})
    target_precompile_headers(QuilloPch${kind} PRIVATE ${ARG_HEADERS})
endfunction()

if(QUILLO_PCH AND NOT QUILLO_FUZZ)
    quillo_add_pch_host(CORE LIBRARIES Qt6::Core Qt6::Gui Qt6::DBus HEADERS ${quillo_pch_core})
    quillo_add_pch_host(VIEWS
        LIBRARIES Qt6::Core Qt6::Gui Qt6::DBus Qt6::Widgets Qt6::Qml Qt6::Quick
        HEADERS ${quillo_pch_views})
    if(QUILLO_BUILD_TESTS)
        find_package(GTest REQUIRED)
        quillo_add_pch_host(TESTS LIBRARIES Qt6::Core Qt6::Gui Qt6::DBus GTest::gtest HEADERS ${quillo_pch_tests})
        target_compile_options(QuilloPchTESTS PRIVATE ${QUILLO_TEST_CODE_OPTIONS})
    endif()
endif()

# quillo_precompile(<target> CORE|VIEWS|TESTS [OWN]): OWN precompiles the headers for the target
# alone, for a target whose own compile options (such as a macro a library's flags define) differ
# from the host's; worth it for a target of many files.
function(quillo_precompile target kind)
    get_target_property(qml_uri ${target} QT_QML_MODULE_URI)
    if(qml_uri)
        quillo_compile_qml_together(${target})
    endif()
    if(NOT TARGET QuilloPch${kind})
        return()
    endif()
    quillo_moc_without_pch(${target})
    if("OWN" IN_LIST ARGN)
        string(TOLOWER ${kind} headers)
        target_precompile_headers(${target} PRIVATE ${quillo_pch_${headers}})
    else()
        target_precompile_headers(${target} REUSE_FROM QuilloPch${kind})
    endif()
endfunction()

# A target's mocs_compilation.cpp (AUTOMOC) holds the meta-object code of its headers; for a
# target without a header that declares a Q_OBJECT or Q_GADGET (most programs, tests and
# benchmarks) it is empty, and loading the precompiled headers is then the whole of its compile
# time. Those are compiled without them. A header that gains a Q_OBJECT later still builds, only
# without the precompiled headers until CMake runs again.
function(quillo_moc_without_pch target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        # AUTOMOC reads the headers listed and those beside a listed source with its base name.
        string(REGEX REPLACE "\\.(cpp|cxx|cc)$" ".h" header "${source}")
        if(NOT header MATCHES "\\.(h|hpp)$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${header}")
            set(header ${source_dir}/${header})
        endif()
        if(EXISTS "${header}")
            file(STRINGS "${header}" meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(meta)
                return()
            endif()
        endif()
    endforeach()
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The C++ that qmlcachegen writes for each QML file of a module is small beside the Qt headers it
# includes; compiled one file at a time, those headers make up most of a QML module's build. The
# module's QML files are therefore compiled as one unit (each file's code lies in a namespace of its
# own, so they do not clash). The module's own C++ files are compiled one by one as before.
function(quillo_compile_qml_together target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/${target}_.*\\.cpp$")
    if(NOT sources)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set_source_files_properties(${sources} PROPERTIES UNITY_GROUP qml)
endfunction()
