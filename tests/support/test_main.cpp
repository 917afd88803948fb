// Test entry point: a QApplication (widget tests need one; offscreen in CI) and a private program folder
// per process, so no test touches the user's files or another test's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <string_view>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Whether CTest runs this case under the soffice resource lock (tavo_add_test); SofficeTurn reads it.
  static constexpr std::string_view kSofficeLock = "--tavo3-soffice-lock=";
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(kSofficeLock))
      qputenv("TAVO3_SOFFICE_LOCK", QByteArray(argv[i] + kSofficeLock.size()));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TAVO3_NO_OPEN", "1");
  QTemporaryDir home;
  qputenv("TAVO3_HOME", home.path().toUtf8());
  // Qt keeps its own dialogs' state (a file dialog's column widths and folders) in the user's
  // configuration: each process has its own, so neither a desktop session nor another test changes what
  // a test sees.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
