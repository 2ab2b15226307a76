// What a PDF page holds for the DC's shapes: each fill colour written when it
// changes, not before every shape, and the shapes where they were.
#include "platform/gdi/printdc.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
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
        // a brush and no pen.
        for (int i = 0; i < 12; ++i)
            dc.FillSolidRect(100 + 200 * i, 100, 50, 800, i < 6 ? RGB(0, 0, 0) : RGB(255, 0, 0));
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        CBrush* previousBrush = dc.SelectObject(&black);
        dc.SelectStockObject(NULL_PEN);
        for (int i = 0; i < 3; ++i)
            dc.Rectangle(100 + 300 * i, 1200, 300 + 300 * i, 1400);
        dc.SelectObject(previousBrush);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    std::map<std::string, int> operators = Operators(path);
    EXPECT_EQ(operators["re"] + operators["h"], 15);   // every shape, each filled
    EXPECT_EQ(operators["f"] + operators["f*"], 15);
    EXPECT_EQ(operators["scn"], 3);                    // black, red, black again
}

}  // namespace
