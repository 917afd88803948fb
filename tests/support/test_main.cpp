// Test entry point: a QApplication (widget tests need one; offscreen in CI) and a private program folder
// per process, so no test touches the user's files or another test's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TAVO3_NO_OPEN", "1");
  QTemporaryDir home;
  qputenv("TAVO3_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
