// What a PDF page holds for the DC's shapes and texts: each fill colour
// written when it changes, not before every shape, the symbols drawn one
// after another in one text object, and everything where it was drawn.
#include "platform/gdi/font.h"
#include "platform/gdi/printdc.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Each operator of the file's compressed streams (the pages' contents),
// counted.
std::map<std::string, int> Operators(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::map<std::string, int> counts;
    const QByteArray head = "/FlateDecode\n>>\nstream\n";
    for (qsizetype at = bytes.indexOf(head); at >= 0; at = bytes.indexOf(head, at)) {
        at += head.size();
        const qsizetype end = bytes.indexOf("endstream", at);
        if (end < 0)
            break;
        // qUncompress reads a big-endian size hint before zlib's own stream.
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>((end - at) * 16 + 1024), sized.data());
        const QByteArray content = qUncompress(sized + bytes.mid(at, end - at));
        static const QRegularExpression word("(?<![\\w/.-])([A-Za-z*\"']{1,3})(?=\\s)");
        for (auto match = word.globalMatch(QString::fromLatin1(content)); match.hasNext();)
            ++counts[match.next().captured(1).toStdString()];
    }
    return counts;
}

TEST(PdfState, AFillColourIsWrittenWhenItChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fills.pdf");
    {
        CPrintDC dc;
        ASSERT_NE(dc.CreatePrinterDC(path.toStdString(), QPageSize(QPageSize::A4), {}), 0);
        ASSERT_GT(dc.StartDoc("fills"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        // Twelve bars, six black and six red, then three black squares with
        // a brush and no pen; white over the middle one, and black over the
        // white.
        for (int i = 0; i < 12; ++i)
            dc.FillSolidRect(100 + 200 * i, 100, 50, 800, i < 6 ? RGB(0, 0, 0) : RGB(255, 0, 0));
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        CBrush* previousBrush = dc.SelectObject(&black);
        dc.SelectStockObject(NULL_PEN);
        for (int i = 0; i < 3; ++i)
            dc.Rectangle(100 + 300 * i, 1200, 300 + 300 * i, 1400);
        dc.SelectObject(previousBrush);
        dc.FillSolidRect(420, 1220, 160, 160, RGB(255, 255, 255));
        dc.FillSolidRect(470, 1100, 60, 400, RGB(0, 0, 0));
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    std::map<std::string, int> operators = Operators(path);
    EXPECT_EQ(operators["re"] + operators["h"], 17);   // every shape, each filled
    EXPECT_EQ(operators["f"] + operators["f*"], 17);
    EXPECT_EQ(operators["scn"], 5);   // black, red, black, white, black
    // What comes later in another colour lies over what came before: at 150
    // dots per inch the white square covers x 53-72 and y 153-172 of the
    // black one, the last bar x 59-66 over it.
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
    QProcess::execute("pdftoppm", {"-r", "150", "-gray", "-singlefile", path, dir.filePath("fills")});
    const QImage page(dir.filePath("fills.pgm"));
    ASSERT_FALSE(page.isNull());
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(51, 162));    // the black square's edge
    EXPECT_FALSE(dark(55, 162));   // the white over it
    EXPECT_TRUE(dark(62, 162));    // the bar over the white
    EXPECT_TRUE(dark(62, 145));    // the bar above the square
}

// A drawing observer that hears nothing worth keeping: a watched drawing
// draws each text at once.
class Watching : public CDrawingObserver {
public:
    void OnDrawObject(const CObject*) override {}
    void OnTextBegin(std::string_view, const LOGFONT&) override {}
    void OnTextEnd() override {}
};

// Twelve letters one by one, the last six red and a bar between the ninth
// and the tenth; then one letter clipped and one on a white cell. With
// `watched` the DC has an observer.
void DrawLetters(const QString& path, bool watched) {
    Watching observer;
    CPrintDC dc;
    ASSERT_NE(dc.CreatePrinterDC(path.toStdString(), QPageSize(QPageSize::A4), {}), 0);
    if (watched)
        dc.SetDrawingObserver(&observer);
    ASSERT_GT(dc.StartDoc("letters"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    CFont font;
    font.CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Sans");
    CFont* previousFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < 12; ++i) {
        dc.SetTextColor(i < 6 ? RGB(0, 0, 0) : RGB(255, 0, 0));
        if (i == 9)
            dc.FillSolidRect(100, 900, 2000, 30, RGB(0, 0, 255));
        const char letter[] = {static_cast<char>('A' + i), 0};
        dc.TextOut(100 + 400 * i, 600 + 200 * (i % 3), letter);
    }
    const CRect clip(100, 1500, 300, 1600);
    dc.ExtTextOut(100, 1500, ETO_CLIPPED, &clip, "W", nullptr);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.TextOut(500, 1500, "Z");
    dc.SelectObject(previousFont);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
}

// Each word of the file with its box, as pdftotext reads them.
std::string WordBoxes(const QString& path) {
    QProcess process;
    process.start("pdftotext", {"-bbox", path, "-"});
    process.waitForFinished(30000);
    static const QRegularExpression word("<word [^>]*>[^<]*</word>");
    std::string words;
    for (auto match = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); match.hasNext();)
        words += match.next().captured(0).toStdString() + "\n";
    return words;
}

}  // namespace

TEST(PdfState, LettersDrawnOneAfterAnotherShareATextObject) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
    QTemporaryDir dir;
    const QString gathered = dir.filePath("gathered.pdf");
    const QString watched = dir.filePath("watched.pdf");
    DrawLetters(gathered, false);
    DrawLetters(watched, true);
    std::map<std::string, int> operators = Operators(gathered);
    EXPECT_EQ(operators["Tj"], 14);
    // Black A-F, red G-I, the bar, red J-L; the clipped W and the Z on its
    // cell each alone.
    EXPECT_EQ(operators["BT"], 5);
    EXPECT_EQ(Operators(watched)["BT"], 14);
    // Each letter where it was drawn, as a watched drawing puts it.
    const std::string boxes = WordBoxes(gathered);
    EXPECT_NE(boxes.find(">A</word>"), std::string::npos) << boxes;
    EXPECT_EQ(boxes, WordBoxes(watched));
}
