// The cold start's baseline: the least a Qt Widgets program does to show the screen's window with
// its first branch lookup, as a process of its own. It tells the allocator what dgx-host tells
// it, loads Qt's Portuguese translations as dgx-host does, makes the screen's widgets from a
// blueprint (bench/Blueprint.h: each widget's Qt class, place and text, and the font, colours
// and icon the screen gave it, the font by the family it was found as), sends the opening and
// the lookup's requests to the server in one write and reads both replies (one round trip, where
// the client makes two), and shows the window. It links Qt Widgets and nothing of ours.
// bench_cold_start runs it; alone it shows the window until closed.
#include "Blueprint.h"
#include "RawSocket.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

std::string option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    throw std::runtime_error(std::string("the option ") + name + " is missing (see --help)");
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("cold_start_bare --blueprint FILE --request FILE --reply-bytes N --port P [--host H] [--title T]\n"
                      "Shows a bare dialog made from FILE (bench/Blueprint.h) after one round trip to the\n"
                      "server at H:P (default 127.0.0.1): the bytes of --request sent in one write, N bytes\n"
                      "read back. The cold start's baseline; bench_cold_start runs it.");
            return 0;
        }
    try {
        const std::string blueprintFile = option(argc, argv, "--blueprint");
        const std::string requestFile = option(argc, argv, "--request");
        const std::size_t replyBytes = std::stoul(option(argc, argv, "--reply-bytes"));
        const int port = std::stoi(option(argc, argv, "--port"));
        std::string host = "127.0.0.1", title;
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "--host") == 0) host = argv[i + 1];
            if (std::strcmp(argv[i], "--title") == 0) title = argv[i + 1];
        }
        // As dgx-host's pf::KeepFreedMemory(64 MiB).
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        QApplication app(argc, argv);
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                             QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);

        QDialog dialog;
        dialog.setWindowTitle(QString::fromStdString(title));
        bench::Build(bench::LoadBlueprint(blueprintFile), &dialog);

        QFile requestBytes(QString::fromStdString(requestFile));
        if (!requestBytes.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + requestFile);
        const QByteArray request = requestBytes.readAll();
        std::string reply(replyBytes, '\0');
        const int fd = bench::RawConnect(host, port);
        bench::SendAll(fd, request.constData(), static_cast<std::size_t>(request.size()));
        bench::ReceiveExact(fd, reply.data(), reply.size());
        bench::RawClose(fd);

        dialog.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cold_start_bare: %s\n", e.what());
        return 1;
    }
}
