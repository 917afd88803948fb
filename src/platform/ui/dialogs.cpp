#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

#include "platform/ui/conventions.h"
#include "platform/ui/frames.h"

namespace tavo::ui {
namespace {

Dialogs* installed = nullptr;

QtDialogs& qtDialogs() {
  static QtDialogs d;
  return d;
}

QString shownTitle(const QString& title) { return title.isEmpty() ? kApplicationTitle : title; }

void widenForTitle(QMessageBox& box);

// The windows that opened DialogOwner scopes, the innermost last.
QList<QPointer<QWidget>>& owners() {
  static QList<QPointer<QWidget>> list;
  return list;
}

QWidget* namedOwner() { return owners().isEmpty() || !owners().last() ? nullptr : owners().last()->window(); }

QWidget* dialogParent() {
  if (QWidget* w = namedOwner()) return w;
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

// Opens a message box of OK alone over `owner` once it is shown, as the first thing after its showing:
// until then the box has no window to stand over. A message is never lost: where the owner is destroyed,
// closed before the box opens, or not shown by the time its opening code is done (atScopeEnd), the box
// opens anyway, over the active window or centred on the screen.
class MessageWhenShown : public QObject {
 public:
  MessageWhenShown(QWidget* owner, QString text, QMessageBox::Icon icon, QString title)
      : QObject(qApp), owner_(owner), text_(std::move(text)), icon_(icon), title_(std::move(title)) {
    setObjectName(QStringLiteral("messageWhenShown"));
    owner->installEventFilter(this);
    // Its owner gone before it was shown: said now, over whatever window is active.
    connect(owner, &QObject::destroyed, this, [this] { post(0); });
    waiting().append(this);
  }
  ~MessageWhenShown() override { waiting().removeOne(this); }
  // Every message still to open.
  static QList<MessageWhenShown*>& waiting() {
    static QList<MessageWhenShown*> list;
    return list;
  }
  // The code that opens the owner is done with it (the DialogOwner scope ended): a window shown by its
  // caller right after is shown before the event loop turns; one still not shown then will not be soon.
  void atScopeEnd() {
    QTimer::singleShot(0, this, [this] {
      if (!posted_ && !(owner_ && owner_->isVisible())) post(0);
    });
  }
  const QWidget* owner() const { return owner_; }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show && !posted_) {
      post(0);
      framed_.start();
    }
    return false;
  }

 private:
  void post(int ms) {
    if (posted_) return;
    posted_ = true;
    QTimer::singleShot(ms, this, [this] { openOnceFramed(); });
  }

  // Over the window as it stands: once the window manager has framed it and it has kept its place for a
  // moment (the placement has had its last word), or after a while without that.
  void openOnceFramed() {
    if (owner_ && owner_->isVisible() && framesAreReal() && framed_.isValid()) {
      const QRect now = outerRect(owner_);
      // On the screen: a window manager may give a window its frame before it maps it.
      const QWindow* native = owner_->windowHandle();
      const bool settled = !seenFrame(owner_).isNull() && native && native->isExposed() && now == lastSeen_;
      lastSeen_ = now;
      if (!settled && !framed_.hasExpired(kFrameWaitMs)) {
        QTimer::singleShot(kSettleMs, this, [this] { openOnceFramed(); });
        return;
      }
    }
    open();
  }

  void open() {
    if (owner_) owner_->removeEventFilter(this);
    QWidget* over = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
    if (!over) over = QApplication::activeModalWidget();
    if (!over) over = QApplication::activeWindow();
    // On the heap: a box whose window is closed and deleted while it is open goes with it.
    QPointer<QMessageBox> box = new QMessageBox(icon_, title_, text_, QMessageBox::Ok, over);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    widenForTitle(*box);
    box->exec();
    delete box.data();
    deleteLater();
  }

  QPointer<QWidget> owner_;
  QString text_;
  QMessageBox::Icon icon_;
  QString title_;
  bool posted_ = false;
  static constexpr int kFrameWaitMs = 1000;
  static constexpr int kSettleMs = 30;
  QRect lastSeen_;
  QElapsedTimer framed_;
};

QMessageBox::StandardButton standardButton(Answer a) {
  switch (a) {
    case Answer::OK:
      return QMessageBox::Ok;
    case Answer::Cancel:
      return QMessageBox::Cancel;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon) {
  switch (icon) {
    case Icon::None:
      return QMessageBox::NoIcon;
    case Icon::Critical:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// Qt's name filter for one entry: the description as the user reads it, with the patterns in the
// parentheses Qt takes them from (added unless the description already ends with them).
QString qtFilter(const FileFilter& f) {
  QString patterns = f.patterns;
  patterns.replace(u';', u' ');
  patterns = patterns.simplified();
  const QString tail = u'(' + patterns + u')';
  if (f.description.simplified().endsWith(tail, Qt::CaseInsensitive)) return f.description;
  return f.description + u' ' + tail;
}

// The file list's sizes, dates and folder type in Chinese. Qt's file model writes them in the machine's
// own locale and has no translated text for a folder, so the dialog shows them through this model.
class ChineseFileTexts : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid() || index.column() == 0)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const QLocale locale;
    switch (index.column()) {
      case 1:  // size
        if (info.isDir()) return QString();
        if (info.size() < 1024) return QStringLiteral("%1 位元組").arg(info.size());
        return locale.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
      case 2:  // type
        if (info.isDir()) return QStringLiteral("資料夾");
        break;
      case 3:  // date modified
        return locale.toString(info.lastModified(), dateTimeFormat(locale));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// A window manager cuts a title its title bar has no room for beside its buttons ("Ta...III" over a
// short message): the box is at least as wide as its title needs there. QMessageBox sizes itself from
// its layout, so the room is a spacer across the layout's last row.
void widenForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int room = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarButtonsWidth;
  grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                std::max(1, grid->columnCount()));
}

// The detail list's size and date columns as wide as their texts: Qt's own widths cut a Chinese size
// ("9…組") or date and time ("2026/1…"). Wide enough at once for the widest of each, and for any wider
// one as a folder is listed.
void showSizesAndDatesWhole(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>();
  if (!tree) return;
  constexpr int kSizeColumn = 1;
  constexpr int kDateColumn = 3;
  const QLocale locale;
  const QString widestDate =
      locale.toString(QDateTime(QDate(2026, 12, 28), QTime(12, 58)), dateTimeFormat(locale));
  const QString widestSize = std::max(
      {QStringLiteral("%1 位元組").arg(1023),
       locale.formattedDataSize(1023 * 1024, 1, QLocale::DataSizeTraditionalFormat),
       locale.formattedDataSize(qint64(1023) * 1024 * 1024 * 1024, 1, QLocale::DataSizeTraditionalFormat)},
      [tree](const QString& a, const QString& b) {
        return tree->fontMetrics().horizontalAdvance(a) < tree->fontMetrics().horizontalAdvance(b);
      });
  const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
  QHeaderView* header = tree->header();
  const auto widen = [header](int column, int width) {
    if (header->sectionSize(column) < width) header->resizeSection(column, width);
  };
  widen(kSizeColumn, tree->fontMetrics().horizontalAdvance(widestSize) + margin);
  widen(kDateColumn, tree->fontMetrics().horizontalAdvance(widestDate) + margin);
  if (auto* files = dialog.findChild<QFileSystemModel*>())
    QObject::connect(files, &QFileSystemModel::directoryLoaded, tree, [tree, widen] {
      for (const int column : {kSizeColumn, kDateColumn})
        widen(column, static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
    });
}

// The detail list's name and type columns as wide as their longest text where the dialog has room: Qt
// keeps its first widths and elides a long name ("autosave-…00022.tvo"). The type goes first; the name
// then takes what room the other columns leave, never less than it had.
void showNamesWhole(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>();
  auto* files = dialog.findChild<QFileSystemModel*>();
  if (!tree || !files) return;
  const auto fit = [tree] {
    QHeaderView* header = tree->header();
    for (const int column : {2, 0}) {
      if (column >= header->count() || header->isSectionHidden(column)) continue;
      int others = 0;
      for (int c = 0; c < header->count(); ++c)
        if (c != column && !header->isSectionHidden(c)) others += header->sectionSize(c);
      const int wanted = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column);
      const int width = std::min(wanted, tree->viewport()->width() - others);
      if (header->sectionSize(column) < width) header->resizeSection(column, width);
    }
  };
  // Once the folder's names are in the list, which the model adds after it says it has loaded them.
  QObject::connect(files, &QFileSystemModel::directoryLoaded, tree,
                   [tree, fit] { QTimer::singleShot(0, tree, fit); });
}

// The extension of a filter that lists one kind of file ("*.tvo" gives "tvo"); empty for "*.*" and lists.
QString filterSuffix(const FileFilter& f) {
  static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?.;\\s]+)$"));
  const QRegularExpressionMatch m = single.match(f.patterns.trimmed());
  return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<QString> runFileDialog(const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(dialogParent(), r.title);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's own dialog: its texts follow the loaded translations and its filters take plain file names.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setProxyModel(new ChineseFileTexts(&dialog));
  showSizesAndDatesWhole(dialog);
  showNamesWhole(dialog);
  if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
  QStringList filters;
  for (const FileFilter& f : r.filters) filters << qtFilter(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex - 1 : 0;
    dialog.selectNameFilter(filters.at(index));
    // A name typed without an extension gets the one of the chosen type before the dialog checks it, so
    // saving "abc" over an existing "abc.tvo" asks first, as saving "abc.tvo" does.
    if (mode == QFileDialog::AcceptSave && r.defaultSuffix.isEmpty()) {
      dialog.setDefaultSuffix(filterSuffix(r.filters.at(index)));
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                       [&dialog, &r, filters](const QString& f) {
                         const qsizetype i = filters.indexOf(f);
                         if (i >= 0) dialog.setDefaultSuffix(filterSuffix(r.filters.at(i)));
                       });
    }
  }
  if (mode == QFileDialog::AcceptSave && !r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

}  // namespace

QList<Answer> buttonAnswers(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
      return {Answer::OK};
    case Buttons::OKCancel:
      return {Answer::OK, Answer::Cancel};
    case Buttons::YesNo:
      return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
      return {Answer::Yes, Answer::No, Answer::Cancel};
  }
  return {Answer::OK};
}

Answer defaultAnswer(Buttons buttons, DefaultButton defaultButton) {
  const QList<Answer> answers = buttonAnswers(buttons);
  const int i = static_cast<int>(defaultButton);
  return i < answers.size() ? answers.at(i) : answers.first();
}

QList<FileFilter> parseFileFilter(const QString& filterText) {
  QList<FileFilter> out;
  const QStringList parts = filterText.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out.append({parts.at(i), parts.at(i + 1)});
  return out;
}

Dialogs& dialogs() { return installed ? *installed : qtDialogs(); }

Dialogs* setDialogs(Dialogs* d) {
  Dialogs* previous = installed;
  installed = d;
  return previous;
}

Answer msgBox(const QString& prompt, Buttons buttons, Icon icon, const QString& title,
              DefaultButton defaultButton) {
  return dialogs().messageBox(prompt, buttons, icon, defaultButton, title);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  return dialogs().inputBox(prompt, title, defaultText);
}

Answer QtDialogs::messageBox(const QString& prompt, Buttons buttons, Icon icon, DefaultButton defaultButton,
                             const QString& title) {
  QString text = prompt;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // A message of its window's opening, said before the window is shown: its one answer is known, and the
  // box comes over the window once that is shown instead of somewhere on the screen before it.
  if (QWidget* owner = namedOwner(); owner && !owner->isVisible() && buttons == Buttons::OK) {
    new MessageWhenShown(owner, text, messageIcon(icon), shownTitle(title));
    return Answer::OK;
  }
  QMessageBox box(messageIcon(icon), shownTitle(title), text, QMessageBox::NoButton, dialogParent());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  const QList<Answer> answers = buttonAnswers(buttons);
  for (Answer a : answers) box.addButton(standardButton(a));
  box.setDefaultButton(standardButton(defaultAnswer(buttons, defaultButton)));
  widenForTitle(box);
  // Esc and the close box answer Cancel where there is one, the only button of an OK box, and No of a
  // Yes/No question (Qt picks that button itself).
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (Answer a : answers)
    if (clicked && box.button(standardButton(a)) == clicked) return a;
  return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.first();
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  QInputDialog dialog(dialogParent());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowTitle(shownTitle(title));
  dialog.setLabelText(prompt);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(defaultText);
  if (auto* edit = dialog.findChild<QLineEdit*>()) installEntryFilter(edit);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue();
}

std::optional<QString> QtDialogs::openFile(const FileDialogRequest& request) {
  return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFile(const FileDialogRequest& request) {
  return runFileDialog(request, QFileDialog::AcceptSave);
}

DialogOwner::DialogOwner(QWidget* window) : window_(window) { owners().append(window); }

DialogOwner::~DialogOwner() {
  owners().removeLast();
  for (MessageWhenShown* message : MessageWhenShown::waiting())
    if (message->owner() == window_) message->atScopeEnd();
}

}  // namespace tavo::ui
