#include <QCoreApplication>

#include <gtest/gtest.h>

// Qt's TLS backend is found through the application object, as in the client's host program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
