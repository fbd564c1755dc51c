#include "bench/AnchorWindow.h"
#include "gui/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QLabel>

#include <sqlcipher/sqlite3.h>

#include <cstdio>

// The bare window plus what the desk cannot do without: its Chinese texts in its four fonts on a
// window of its size, and, given a database path, one keyed SQLCipher read (the file is made with
// a throwaway key when missing). What is left of the desk's memory above this is the desk's own.
namespace {
struct Text
{
    const char* text;
    int pixelSize;
    bool bold;
};

constexpr Text DeskTexts[] = {{"停车票据打印软件", 24, true}, {"店    名：", 19, false},
                              {"房间号：", 19, false},        {"车牌号：", 19, false},
                              {"服务员：", 19, false},        {"时    间：", 19, false},
                              {"澄岚酒店", 19, false},        {"查询统计", 16, true},
                              {"打印小票", 16, true},         {"技术支持", 16, false}};

bool keyedRead(const QString& path)
{
    static const char Key[] = "ctprint bench key";
    sqlite3* db = nullptr;
    const bool read = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                      sqlite3_key(db, Key, int(sizeof Key - 1)) == SQLITE_OK &&
                      sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(x); SELECT count(*) FROM t", nullptr,
                                   nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return read;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    if (argc > 1 && !keyedRead(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "ctprint-bench-floor: cannot read %s\n", argv[1]);
        return 1;
    }
    QWidget window;
    QVBoxLayout* layout = buildAnchorWindow(window, QStringLiteral("ctprint start-up floor"));
    for (const Text& text : DeskTexts) {
        auto* label = new QLabel(QString::fromUtf8(text.text), &window);
        QFont labelFont = window.font();
        labelFont.setPixelSize(text.pixelSize);
        labelFont.setBold(text.bold);
        label->setFont(labelFont);
        layout->addWidget(label);
    }
    // The desk window's design size.
    window.setFixedSize(510, 477);
    window.show();
    return app.exec();
}
