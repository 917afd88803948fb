#include "quotefile/quotationfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"

namespace tavo::quotefile {
namespace {

constexpr QChar PathSeparator = QChar(0x2027);  // "‧"
const QString CrLf = QStringLiteral("\r\n");

const char16_t* const CellNames[CellCount] = {u"階層", u"品名", u"規格",     u"單位", u"數量", u"單價",
                                              u"金額", u"成本", u"成本複計", u"比例", u"備註", u"工程細項"};
const char16_t* const HeaderNames[7] = {u"客戶名稱", u"工程案名", u"負責業務", u"工程類別",
                                        u"單號",     u"工程地址", u"報價日期"};
const char16_t* const FeeFieldNames[5] = {u"名稱", u"計費方式", u"計算基礎", u"費率", u"金額"};
const char16_t* const TaxFieldNames[6] = {u"總價", u"稅率", u"稅金", u"含稅總價", u"折扣", u"報價總價"};

// Where a value sits in the file, so an error can name it.
struct Where {
  enum Kind { Header, Tree, Cell, Note, DesignFee, SupervisionFee, Tax } kind;
  int index = 0;   // header, tree line, row, note, fee or tax field
  int column = 0;  // cell column (0-based) for Cell
};

QString describe(const Where& w, const QuotationFileData& d) {
  switch (w.kind) {
    case Where::Header:
      return QStringLiteral("「%1」").arg(QString::fromUtf16(HeaderNames[w.index]));
    case Where::Tree:
      return QStringLiteral("樹狀結構第 %1 條路徑").arg(w.index + 1);
    case Where::Cell:
      return QStringLiteral("第 %1 列的「%2」").arg(w.index + 1).arg(cellName(w.column));
    case Where::Note:
      return QStringLiteral("「頁尾備註 %1」").arg(w.index + 1);
    case Where::DesignFee:
      return QStringLiteral("設計費的「%1」").arg(QString::fromUtf16(FeeFieldNames[w.index]));
    case Where::SupervisionFee:
      return QStringLiteral("監工費的「%1」").arg(QString::fromUtf16(FeeFieldNames[w.index]));
    case Where::Tax:
      return QStringLiteral("「%1」").arg(QString::fromUtf16(TaxFieldNames[w.index]));
  }
  return {};
}

// The characters a value may not hold: a line break anywhere, and by where the value sits a "|", a ","
// or a ":". The encoding pass marks which of them each value holds.
enum Refused : quint8 { LineBreak = 1, Bar = 2, Comma = 4, Colon = 8 };

const text::AsciiMarks& refusedMarks() {
  static const text::AsciiMarks marks = [] {
    text::AsciiMarks m{};
    m['\r'] = m['\n'] = LineBreak;
    m['|'] = Bar;
    m[','] = Comma;
    m[':'] = Colon;
    return m;
  }();
  return marks;
}

// The marks of the characters of a text: the rest of a value that the encoding stopped in.
quint8 refusedIn(QStringView value) {
  quint8 found = 0;
  for (const QChar ch : value)
    if (ch.unicode() < 0x80) found |= refusedMarks()[ch.unicode()];
  return found;
}

// Refuses what would make the file read back as something else: a line break anywhere moves every later
// line, a bar in a cell moves the cells after it, a "," in a fee or a ":" in the tax line the fields
// after it.
void checkRefused(quint8 refused, const QString& value, const Where& where, const QuotationFileData& d) {
  if (refused & LineBreak)
    throw SaveError(ErrInvalidValue, describe(where, d) + QStringLiteral("含有換行，無法存入報價單檔案"));
  // A bar in a tree path would reach the path cells of its rows, and the reader refuses it there too.
  if ((where.kind == Where::Cell || where.kind == Where::Tree) && (refused & Bar))
    throw SaveError(ErrInvalidValue, describe(where, d) + QStringLiteral("含有「|」，無法存入報價單檔案"));
  // A fee line is cut at "," and the tax line at ":" on reading: either character would shift the later
  // fields, and the fees and totals would come back wrong.
  const bool feeField = where.kind == Where::DesignFee || where.kind == Where::SupervisionFee;
  if (feeField && (refused & Comma))
    throw SaveError(ErrInvalidValue, describe(where, d) + QStringLiteral("含有「,」，無法存入報價單檔案"));
  if (where.kind == Where::Tax && (refused & Colon))
    throw SaveError(ErrInvalidValue, describe(where, d) + QStringLiteral("含有「:」，無法存入報價單檔案"));
  if (where.kind == Where::Tree && value.isEmpty())
    throw SaveError(ErrInvalidValue, describe(where, d) + QStringLiteral("是空的"));
}

// A block of this thread's, kept from one file to the next: a large file's bytes are megabytes, which the
// process maps afresh from the system (and faults in page by page) every time it allocates them anew.
// Reused only once nothing else holds it.
QByteArray takeKeptBlock(QByteArray& kept, qsizetype size) {
  QByteArray block;
  if (kept.isDetached() && kept.capacity() >= size) {
    block = std::move(kept);
    block.resize(block.capacity());
  } else {
    kept = QByteArray();
    block = QByteArray(size, Qt::Uninitialized);
  }
  return block;
}

QByteArray& keptFileBytes() {
  thread_local QByteArray kept;
  return kept;
}

// The bytes of the file as they are written: one block grown only when the next piece would not fit,
// written through a pointer rather than resized for every value. The block is the last file's, when the
// caller has let go of it.
class FileBuffer {
 public:
  explicit FileBuffer(qsizetype reserve)
      : bytes_(takeKeptBlock(keptFileBytes(), std::max<qsizetype>(reserve, 64))) {
    p_ = bytes_.data();
  }
  void append(const char* s, qsizetype n) {
    room(n);
    std::memcpy(p_, s, size_t(n));
    p_ += n;
  }
  void append(const char* s) { append(s, qsizetype(std::strlen(s))); }
  void append(const QByteArray& b) { append(b.constData(), b.size()); }
  void append(char c) {
    room(1);
    *p_++ = c;
  }
  // text::appendCp950 with its marks.
  qsizetype appendCp950(QStringView text, const text::AsciiMarks& marks, quint8* seen) {
    room(2 * text.size());
    qsizetype bad = -1;
    p_ = text::writeCp950(text, p_, &bad, marks, seen);
    return bad;
  }
  QByteArray take() {
    bytes_.truncate(p_ - bytes_.data());
    keptFileBytes() = bytes_;  // shared with the caller until it lets go
    return std::move(bytes_);
  }

 private:
  void room(qsizetype n) {
    const qsizetype used = p_ - bytes_.data();
    if (bytes_.size() - used >= n) return;
    bytes_.resize(std::max(2 * bytes_.size(), used + n));
    p_ = bytes_.data() + used;
  }
  QByteArray bytes_;
  char* p_ = nullptr;
};

// The file's bytes, each value encoded straight into one buffer and checked for the characters it may
// not hold in the same pass. Throws SaveError naming the first value (in file order) that holds a
// character its place refuses; failing that, the first that holds a character CP950 cannot.
QByteArray buildBytes(const QuotationFileData& d) {
  if (d.rows.size() > MaxRows)
    throw SaveError(ErrOverflow,
                    QStringLiteral("報價單有 %1 列，超過檔案可存的 %2 列").arg(d.rows.size()).arg(MaxRows));
  if (d.leafPaths.isEmpty()) throw SaveError(ErrInvalidValue, QStringLiteral("報價單沒有樹狀結構"));
  qsizetype estimate = 512;
  for (const QString& p : d.leafPaths) estimate += 2 * p.size() + 2;
  for (const FileRow& row : d.rows) {
    estimate += 13;
    for (const QString& cell : row) estimate += 2 * cell.size();
  }
  FileBuffer out(estimate);
  // A character CP950 lacks is named only once no later value holds a refused separator, which names
  // its own value first.
  std::optional<SaveError> unencodable;
  const text::AsciiMarks& marks = refusedMarks();
  const auto value = [&](const QString& text, const Where& where) {
    if (text.isEmpty()) {
      if (where.kind == Where::Tree) checkRefused(0, text, where, d);
      return;
    }
    quint8 refused = 0;
    const qsizetype bad = out.appendCp950(text, marks, &refused);
    if (bad >= 0) refused |= refusedIn(QStringView(text).mid(bad));
    if (refused) checkRefused(refused, text, where, d);
    if (bad < 0 || unencodable) return;
    QString character;
    text::fitsCp950(text.mid(bad), &character);
    unencodable.emplace(
        ErrInvalidValue,
        describe(where, d) + QStringLiteral("含有 Big5 沒有的字元「%1」，無法存檔").arg(character),
        character);
  };
  const auto end = [&out] { out.append("\r\n", 2); };
  out.append(d.noAreaLevel ? "1n" : "0n");
  end();
  out.append("[Title]");
  end();
  const QString* header[7] = {&d.customerName, &d.caseName,    &d.salesperson, &d.category,
                              &d.quoteNumber,  &d.siteAddress, &d.quoteDate};
  for (int i = 0; i < 7; ++i) {
    value(*header[i], Where{Where::Header, i});
    end();
  }
  end();
  out.append("[Tree]");
  end();
  for (int i = 0; i < d.leafPaths.size(); ++i) {
    value(d.leafPaths.at(i), Where{Where::Tree, i});
    end();
  }
  end();
  out.append("[Grid]");
  end();
  for (int r = 0; r < d.rows.size(); ++r) {
    const FileRow& row = d.rows.at(r);
    for (int c = 0; c < CellCount; ++c) {
      if (c > 0) out.append('|');
      value(row[c], Where{Where::Cell, r, c});
    }
    end();
  }
  end();
  out.append("[PageEndPs]");
  end();
  for (int i = 0; i < NoteCount; ++i) {
    value(d.notes[i], Where{Where::Note, i});
    end();
  }
  end();
  out.append("[D&L]");
  end();
  const FeeLine* fees[2] = {&d.designFee, &d.supervisionFee};
  for (int k = 0; k < 2; ++k) {
    const auto kind = k == 0 ? Where::DesignFee : Where::SupervisionFee;
    value(fees[k]->name, Where{kind, 0});
    out.append(fees[k]->byTotal ? ",True," : ",False,");
    value(fees[k]->base, Where{kind, 2});
    out.append(',');
    value(fees[k]->rate, Where{kind, 3});
    out.append(',');
    value(fees[k]->amount, Where{kind, 4});
    end();
  }
  const QString* tax[6] = {&d.tax.totalBeforeTax, &d.tax.rate,     &d.tax.tax,
                           &d.tax.totalWithTax,   &d.tax.discount, &d.tax.quotedTotal};
  for (int i = 0; i < 6; ++i) {
    if (i > 0) out.append(':');
    value(*tax[i], Where{Where::Tax, i});
  }
  end();
  out.append(QByteArray::number(d.checks[0]) + ',' + QByteArray::number(d.checks[1]) + ',' +
             QByteArray::number(d.checks[2]));
  end();
  if (unencodable) throw *unencodable;
  return out.take();
}

// ---- reading ----

// The file's lines, cut on its bytes: CR LF or a lone CR ends a line, a lone LF stays in it; a last line
// without an end counts. No CP950 character holds a CR or LF byte, so the lines are those of the decoded
// text, and each is decoded only when it is read.
class LineReader {
 public:
  explicit LineReader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}
  bool next(QByteArrayView* line) {
    if (p_ >= end_) return false;
    const char* cr = static_cast<const char*>(std::memchr(p_, '\r', size_t(end_ - p_)));
    const char* stop = cr ? cr : end_;
    *line = QByteArrayView(p_, stop - p_);
    p_ = stop;
    if (cr) {
      ++p_;
      if (p_ < end_ && *p_ == '\n') ++p_;
    }
    ++number_;
    return true;
  }
  bool next(QString* line) {
    QByteArrayView bytes;
    if (!next(&bytes)) return false;
    *line = text::fromCp950(bytes);
    return true;
  }
  int number() const { return number_; }             // 1-based number of the line read last
  qsizetype remaining() const { return end_ - p_; }  // bytes not read yet

 private:
  const char* p_;
  const char* end_;
  int number_ = 0;
};

// A truth value as the original runtime converted text: "True"/"False" in any case, or a number
// (0 false, anything else true). Empty when the text is neither.
std::optional<bool> readTruth(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
  if (t.compare(u"false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v != 0;
}

// A check box value: a whole number 0, 1 or 2 (a fraction rounds half to even, as the runtime did).
std::optional<int> readCheck(QStringView text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  const double r = std::nearbyint(v);                            // default rounding mode: half to even
  if (!std::isfinite(r) || r < 0 || r > 2) return std::nullopt;  // NaN would pass both comparisons
  return static_cast<int>(r);
}

// A fee line cut at ",": the fields that are there replace the reset values; a mode that is no truth
// value leaves 依總價.
void readFee(QStringView line, FeeLine* fee) {
  const QList<QStringView> p = line.split(u',');
  fee->name = p.at(0).toString();
  if (p.size() > 1)
    if (const auto mode = readTruth(p.at(1))) fee->byTotal = *mode;
  if (p.size() > 2) fee->base = p.at(2).toString();
  if (p.size() > 3) fee->rate = p.at(3).toString();
  if (p.size() > 4) fee->amount = p.at(4).toString();
}

void readTax(QStringView line, TaxLine* tax) {
  const QList<QStringView> p = line.split(u':');
  QString* fields[6] = {&tax->totalBeforeTax, &tax->rate,     &tax->tax,
                        &tax->totalWithTax,   &tax->discount, &tax->quotedTotal};
  for (int i = 0; i < 6 && i < p.size(); ++i) *fields[i] = p.at(i).toString();
}

// The check line counts only when it holds three check values; otherwise the boxes keep their values.
bool readChecks(QStringView line, std::array<int, 3>* checks) {
  const QList<QStringView> p = line.split(u',');
  if (p.size() < 3) return false;
  std::array<int, 3> values{};
  for (int i = 0; i < 3; ++i) {
    const auto v = readCheck(p.at(i));
    if (!v) return false;
    values[i] = *v;
  }
  *checks = values;
  return true;
}

ReadResult failure(ReadError error, int line, const QString& text) {
  ReadResult r;
  r.error = error;
  r.errorLine = line;
  r.errorText = line > 0 ? QStringLiteral("第 %1 行：%2").arg(line).arg(text) : text;
  return r;
}

}  // namespace

QString cellName(int column) {
  return column >= 0 && column < CellCount ? QString::fromUtf16(CellNames[column]) : QString();
}

SaveError::SaveError(int number, QString description, QString badCharacter)
    : std::runtime_error(description.toStdString()),
      number_(number),
      description_(std::move(description)),
      badCharacter_(std::move(badCharacter)) {}

QString saveErrorMessage(const SaveError& error) {
  return QStringLiteral("存檔錯誤") + CrLf + QString::number(error.number()) + CrLf + error.description();
}

QByteArray writeQuotationFile(const QuotationFileData& data) { return buildBytes(data); }

namespace {
void saveQuotation(const QString& path, const QuotationFileData& data, text::LinkPolicy links) {
  const QByteArray bytes = writeQuotationFile(data);
  try {
    text::writeFileAtomic(path, bytes, links);
  } catch (const std::runtime_error& e) {
    throw SaveError(ErrFileAccess,
                    QStringLiteral("路徑/檔案存取錯誤（%1）").arg(QString::fromStdString(e.what())));
  }
}

}  // namespace

void saveQuotationFile(const QString& path, const QuotationFileData& data) {
  saveQuotation(path, data, text::LinkPolicy::FollowOwn);
}

QString autosavePath() { return text::programFolder() + QStringLiteral("/autosave.tvo"); }

void writeAutosave(const QuotationFileData& data) {
  saveQuotation(autosavePath(), data, text::LinkPolicy::Refuse);
}

bool buildTree(const QStringList& leafPaths, QList<TreeNode>* nodes, ReadError* error, int* failedLine) {
  nodes->clear();
  auto fail = [&](ReadError e, int line) {
    nodes->clear();
    if (error) *error = e;
    if (failedLine) *failedLine = line;
    return false;
  };
  if (leafPaths.isEmpty()) return fail(ReadError::EmptyTree, 0);
  QSet<QString> keys;
  QList<QStringView> prev;
  QString root;
  for (int li = 0; li < leafPaths.size(); ++li) {
    const QList<QStringView> parts = QStringView(leafPaths.at(li)).split(PathSeparator);
    qsizetype common = 0;  // leading names shared with the line before: those nodes exist already
    if (li == 0) {
      root = parts.at(0).toString();
      nodes->append({root, QString(), root});
      keys.insert(root);
      common = 1;
    } else {
      if (parts.at(0) != root) return fail(ReadError::TreeRootMismatch, li);
      while (common < parts.size() && common < prev.size() && parts.at(common) == prev.at(common)) ++common;
    }
    QString key = root;
    for (qsizetype i = 1; i < parts.size(); ++i) {
      const QString parentKey = key;
      key += PathSeparator;
      key += parts.at(i);
      if (i < common) continue;
      if (parts.at(i).contains(u'|') || parts.at(i).contains(u'\n')) return fail(ReadError::TreeBadName, li);
      if (keys.contains(key)) return fail(ReadError::TreeNodeTwice, li);
      keys.insert(key);
      nodes->append({key, parentKey, parts.at(i).toString()});
    }
    prev = parts;
  }
  if (error) *error = ReadError::None;
  return true;
}

QString treeErrorReason(ReadError error, const QString& path) {
  switch (error) {
    case ReadError::EmptyTree:
      return QStringLiteral("樹狀結構沒有任何節點");
    case ReadError::TreeRootMismatch:
      return QStringLiteral("路徑「%1」不在根節點之下").arg(path);
    case ReadError::TreeBadName:
      return path.contains(u'|') ? QStringLiteral("路徑「%1」的名稱含有「|」，無法建立樹狀結構").arg(path)
                                 : QStringLiteral("路徑「%1」的名稱含有換行，無法建立樹狀結構").arg(path);
    default:
      return QStringLiteral("路徑「%1」順序錯誤，節點會重複建立").arg(path);
  }
}

ReadResult readQuotationFile(const QByteArray& bytes) {
  // Every row ends with a CR: counted on the bytes, their number bounds the rows and lets the rows be
  // held in one allocation.
  qsizetype lineEnds = 0;
  for (const char *p = bytes.constBegin(), *end = bytes.constEnd();
       (p = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))); ++p)
    ++lineEnds;
  LineReader in(bytes);
  ReadResult result;
  QuotationFileData& d = result.data;
  QString line;

  // Line 1: the area level, and for "0"/"1" the older layout with rows joined by ",".
  if (in.next(&line)) {
    if (line == u"1n" || line == u"1")
      d.noAreaLevel = true;
    else if (line == u"0n" || line == u"0")
      d.noAreaLevel = false;
    else
      d.areaLevelKnown = false;
    d.olderLayout = line == u"0" || line == u"1";
  } else {
    d.areaLevelKnown = false;
  }

  if (!in.next(&line) || line != u"[Title]")
    return failure(ReadError::NoTitle, 2, QStringLiteral("缺少「[Title]」"));
  QString* header[7] = {&d.customerName, &d.caseName,    &d.salesperson, &d.category,
                        &d.quoteNumber,  &d.siteAddress, &d.quoteDate};
  for (QString* field : header) {
    if (!in.next(&line)) break;
    *field = line;
  }
  in.next(&line);  // line 10, whatever it holds
  if (in.number() != 10 || !in.next(&line) || line != u"[Tree]")
    return failure(ReadError::NoTree, 11, QStringLiteral("缺少「[Tree]」"));

  const int firstTreeLine = in.number() + 1;
  bool treeEnded = false;
  while (in.next(&line)) {
    if (line.isEmpty()) {
      treeEnded = true;
      break;
    }
    d.leafPaths.append(line);
  }
  ReadError treeError = ReadError::None;
  int failed = 0;
  if (!buildTree(d.leafPaths, &result.nodes, &treeError, &failed))
    return failure(treeError, firstTreeLine + failed, treeErrorReason(treeError, d.leafPaths.value(failed)));
  const int gridLine = in.number() + 1;
  if (!treeEnded || !in.next(&line) || line != u"[Grid]")
    return failure(ReadError::NoGrid, gridLine, QStringLiteral("缺少「[Grid]」"));

  // Rows up to an empty line or "[PageEndPs]"; pieces past the twelfth are ignored, missing ones empty.
  enum { AtEmpty, AtPageEnd, AtEnd } gridEnd = AtEnd;
  const char separator = d.olderLayout ? ',' : '|';
  d.rows.reserve(std::min<qsizetype>(lineEnds, MaxRows));
  // The cells share one decoded block instead of taking an allocation each (the grid is most of a file).
  text::TextBlock cells(in.remaining() + 1);
  QByteArrayView rowBytes;
  while (in.next(&rowBytes)) {
    if (rowBytes.isEmpty()) {
      gridEnd = AtEmpty;
      break;
    }
    // Compared on the bytes: an ASCII character decodes only from its own byte.
    if (rowBytes == QByteArrayView("[PageEndPs]")) {
      gridEnd = AtPageEnd;
      break;
    }
    if (d.rows.size() == MaxRows)
      return failure(ReadError::TooManyRows, in.number(),
                     QStringLiteral("超過 %1 列，無法開啟").arg(MaxRows));
    cells.decodeCp950Pieces(rowBytes, separator, d.rows.emplaceBack().data(), CellCount);
  }

  // Page end. A "[PageEndPs]" right after the last row (never written so) is taken as the page end too.
  bool pageEnd = gridEnd == AtPageEnd;
  if (gridEnd == AtEmpty && in.next(&line)) pageEnd = line == u"[PageEndPs]";
  d.hasPageEnd = pageEnd;
  d.hasDesignFee = d.hasSupervisionFee = d.hasTaxLine = d.hasCheckLine = false;
  if (!pageEnd) return result;
  for (QString& note : d.notes) {
    if (!in.next(&line)) break;
    note = line;
  }
  bool found = false;
  while (in.next(&line))
    if (line == u"[D&L]") {
      found = true;
      break;
    }
  if (!found) return result;
  if ((d.hasDesignFee = in.next(&line))) readFee(line, &d.designFee);
  if (d.hasDesignFee && (d.hasSupervisionFee = in.next(&line))) readFee(line, &d.supervisionFee);
  if (d.hasSupervisionFee && (d.hasTaxLine = in.next(&line))) readTax(line, &d.tax);
  if (d.hasTaxLine && in.next(&line)) d.hasCheckLine = readChecks(line, &d.checks);
  return result;
}

ReadResult readQuotationFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return failure(ReadError::FileMissing, 0, QStringLiteral("檔案不存在"));
  QFile f(path);
  if (info.isDir() || !f.open(QIODevice::ReadOnly))
    return failure(ReadError::FileUnreadable, 0, QStringLiteral("無法讀取檔案"));
  // Read into this thread's block of the last file read; nothing holds it once the file is taken apart.
  thread_local QByteArray kept;
  QByteArray bytes = takeKeptBlock(kept, f.size());
  const qint64 got = f.read(bytes.data(), f.size());
  if (got < 0) return failure(ReadError::FileUnreadable, 0, QStringLiteral("無法讀取檔案"));
  bytes.truncate(got);
  if (!f.atEnd()) bytes += f.readAll();  // grown since
  ReadResult result = readQuotationFile(bytes);
  kept = std::move(bytes);
  return result;
}

}  // namespace tavo::quotefile
