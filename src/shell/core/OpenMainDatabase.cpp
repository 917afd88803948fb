#include "shell/core/OpenMainDatabase.h"

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/session.h"

using namespace tavo::text;

namespace tavo::shell {

QString mainDatabasePath(const QString& folder) {
  return findFileNoCase(folder, QStringLiteral("tavo3.mdb"));
}

std::shared_ptr<tavo::db::Database> openMainDatabaseIn(const QString& folder) {
  return openDeliveredDatabase(DeliveredDatabase::Main, mainDatabasePath(folder));
}

}  // namespace tavo::shell

namespace tavo::shell {

bool OpenMainDatabase(const AskFolder& askFolder, const ShowMessage& showMessage) {
  using tavo::db::DbError;
  const QString programFolder = tavo::text::programFolder();
  const QString iniPath = tavo::shell::settingsPath(tavo::shell::Folders::kFileName);
  tavo::shell::Session& s = tavo::shell::session();
  s.folders = tavo::shell::Folders::read(iniPath);

  // A crashed save's journal that did not belong to the file now at its path was kept aside by the opening.
  const auto tellJournalsKeptAside = [&] {
    for (const QString& notice : tavo::db::takeJournalNotices()) showMessage(notice);
  };
  try {
    s.mainDatabase = tavo::shell::openMainDatabaseIn(s.folders.database);
    tellJournalsKeptAside();
    return true;
  } catch (const DbError& e) {
    namespace err = tavo::db::err;
    if (e.number() != err::FileNotFound && e.number() != err::DiskError && e.number() != err::InvalidPath) {
      showMessage(e.numberAndDescription());
      return false;
    }
    // The example names this system's own default folder, where the first start puts the database.
    const QString prompt =
        e.description() + QStringLiteral("\r\n\r\n請輸入〔Tavo3.Mdb〕的路徑\r\n例如: ") + programFolder;
    const std::optional<QString> answer = askFolder(prompt);
    if (!answer || answer->trimmed().isEmpty()) {
      showMessage(e.numberAndDescription());
      return false;
    }
    QString typed = *answer;
    while (typed.size() > 1 && typed.endsWith(u'/')) typed.chop(1);
    try {
      s.mainDatabase = tavo::shell::openMainDatabaseIn(typed);
    } catch (const DbError& again) {
      showMessage(again.numberAndDescription());
      return false;
    }
    s.folders.database = typed;
    tellJournalsKeptAside();
  }
  // Written only now that the typed folder has proved itself.
  try {
    const QString& folder = s.folders.database;
    tavo::shell::Folders{folder, folder, folder}.write(iniPath);
  } catch (const std::exception& e) {
    showMessage(QStringLiteral("無法寫入 Mdbpath.ini\r\n") + QString::fromUtf8(e.what()));
  }
  return true;
}

}  // namespace tavo::shell
