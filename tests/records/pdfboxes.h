#pragma once
// The texts of a PDF as drawn, by pdftohtml: where each run of text stands on its page and at what size,
// so that a test can tell whether texts are readable and whether one is printed over another. A text the
// spreadsheet program clipped at its cell's edge is still reported where it would have run, so running
// past a cell shows as well.
#include <QHash>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace tavo::test {

struct PdfBox {
  int page = 0;  // from 1
  double left = 0, top = 0, width = 0, height = 0;
  double size = 0;  // points, to a third of a point
  QString text;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// Every text run of the PDF in points; empty when pdftohtml is missing or fails.
inline QList<PdfBox> pdfBoxes(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftohtml"));
  if (tool.isEmpty()) return {};
  // At three times the size (its largest), font sizes come out to a third of a point.
  constexpr double kZoom = 3;
  const ProgramRun run =
      runProgram(tool, {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                        QStringLiteral("-stdout"), QStringLiteral("-zoom"), QString::number(kZoom), pdf});
  if (run.exitCode != 0) return {};
  QList<PdfBox> boxes;
  QHash<QString, double> sizes;
  int page = 0;
  QXmlStreamReader xml(run.out);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("page")) {
      page = a.value("number").toInt();
    } else if (xml.name() == QLatin1String("fontspec")) {
      sizes.insert(a.value("id").toString(), a.value("size").toDouble() / kZoom);
    } else if (xml.name() == QLatin1String("text")) {
      PdfBox box;
      box.page = page;
      box.left = a.value("left").toDouble() / kZoom;
      box.top = a.value("top").toDouble() / kZoom;
      box.width = a.value("width").toDouble() / kZoom;
      box.height = a.value("height").toDouble() / kZoom;
      box.size = sizes.value(a.value("font").toString());
      box.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      if (!box.text.trimmed().isEmpty()) boxes << box;
    }
  }
  return boxes;
}

// Pairs of texts on one page printed over each other: their boxes share more than a point across and
// more than half the lower one's height (the lines of one wrapped cell touch by less).
inline QStringList overprints(const QList<PdfBox>& boxes) {
  QStringList found;
  for (qsizetype i = 0; i < boxes.size(); ++i)
    for (qsizetype j = i + 1; j < boxes.size(); ++j) {
      const PdfBox &a = boxes[i], &b = boxes[j];
      if (a.page != b.page) continue;
      const double across = std::min(a.right(), b.right()) - std::max(a.left, b.left);
      const double down = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
      if (across > 1 && down > 0.5 * std::min(a.height, b.height))
        found << QStringLiteral("page %1: \"%2\" over \"%3\"").arg(a.page).arg(a.text, b.text);
    }
  return found;
}

// The texts set smaller than `points`.
inline QStringList smallerThan(const QList<PdfBox>& boxes, double points) {
  QStringList found;
  for (const PdfBox& b : boxes)
    if (b.size < points - 0.01)
      found << QStringLiteral("page %1: \"%2\" at %3 pt").arg(b.page).arg(b.text).arg(b.size);
  return found;
}

}  // namespace tavo::test
