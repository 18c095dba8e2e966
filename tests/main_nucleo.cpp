// Tests of the layers that run without a window (platform, base, data and the
// SINTEGRA core): run with a QCoreApplication only, so a widget reached from
// these layers would fail to link.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
