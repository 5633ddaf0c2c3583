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
# precompiled headers share: -O0 compiles a test file in about 60% of the time.
set(QUILLO_TEST_CODE_OPTIONS "" CACHE STRING "Further compile options of the test programs' own code")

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
    if(NOT TARGET QuilloPch${kind})
        return()
    endif()
    if("OWN" IN_LIST ARGN)
        string(TOLOWER ${kind} headers)
        target_precompile_headers(${target} PRIVATE ${quillo_pch_${headers}})
    else()
        target_precompile_headers(${target} REUSE_FROM QuilloPch${kind})
    endif()
endfunction()
