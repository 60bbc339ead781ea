// Times the message editor on large bodies. For each size, a message file with a
// generated body is opened in the real editor, then these steps are timed, each
// until the editor can be worked with again (the design view laid out and its
// command states pushed, the source view painted, the file written): the open,
// the switch from the design view to the source view, the switch back, the save
// from the design view, the save from the source view, and an open followed at
// once by the switch to the source view. Each saved body must be the opened one. Prints the times per size and, on its last lines, those of
// a 2 MB body (switch_2mb_s, save_2mb_s from the design view, save_source_2mb_s)
// and ratio: the time per byte of the switch to the source view and the two saves
// at the largest size over that at the smallest (1 when the time grows as the
// body does; fixed costs make it less, work that grows faster than the body more).
// Each time is also given as the processor time of the program and its web engine
// processes (cpu_ratio the same ratio on it), which a busy machine changes less.
// Last, a message of 200 KB is printed into a PDF file (cmdStampa) and timed until
// the print has finished: print_200kb_s, and print_200kb_mb the size of the file.
// Run from the build folder: ./bench_editor [megabytes...]   (default 0.35 1.4 2 3.5)
// Offscreen by default; QT_QPA_PLATFORM=xcb times it on a display.
#include "CodeEdit.h"
#include "DockingFrame.h"
#include "HtmlEdit.h"
#include "MessageFile.h"
#include "PdfPrint.h"
#include "ScriptedUi.h"
#include "TabStrip.h"
#include "TestHome.h"
#include "WindowRegistry.h"
#include "frmEditor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kWaitMilliseconds = 120000;
// A print may take long before it is fixed; its time is what is measured.
constexpr int kPrintWaitMilliseconds = 30 * 60 * 1000;

// Processor seconds of the process pid and of every process below it.
double processorTime(int pid)
{
    static const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        total += (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
    }
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile child(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !child.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = child.readAll();
        if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt() == pid)
            total += processorTime(entry.toInt());
    }
    return total;
}

// Wall-clock and processor seconds of a step.
struct Span {
    double wall = 0, cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(processorTime(getpid())) { m_timer.start(); }
    Span span() const { return {m_timer.nsecsElapsed() / 1e9, processorTime(getpid()) - m_cpu}; }

private:
    QElapsedTimer m_timer;
    double m_cpu;
};

// A plain body of about the given size as the design view writes it: paragraphs
// of text with a little markup and a placeholder, one a line, as in a long letter.
QString body(qint64 bytes)
{
    QString html = QStringLiteral("<html><head><title>Notizie</title></head>\r\n<body>\r\n");
    for (int i = 0; html.size() < bytes; ++i)
        html += QStringLiteral("<p><font face=\"Verdana\" size=\"2\">Gentile :::nom:::, paragrafo %1 della lettera: "
                               "<b>offerta</b> valida fino a esaurimento, <i>spedizione</i> gratuita.</font></p>\r\n")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

struct Times {
    double megabytes = 0;
    Span open, toSource, toDesign, save, saveSource, openToSource;
    double timed() const { return toSource.wall + save.wall + saveSource.wall; }
    double timedCpu() const { return toSource.cpu + save.cpu + saveSource.cpu; }
};

class Bench {
public:
    Bench() : m_editor(WindowRegistry::get<frmEditor>())
    {
        m_editor->resize(1000, 700);
        m_editor->show();
        if (!QTest::qWaitForWindowExposed(m_editor))
            std::fprintf(stderr, "the editor did not show\n");
    }
    ~Bench() { WindowRegistry::closeAll(); }

    // Opens a message with the body, times the steps; false when a saved body is
    // not the opened one.
    bool run(double megabytes, Times& t)
    {
        t.megabytes = megabytes;
        const QString html = body(qint64(megabytes * 1e6));
        const QString path = m_dir.filePath(QStringLiteral("grande.mss"));
        MessageFile::write(path, {QStringLiteral("Notizie"), MessageFile::Priority::Normal, {}, html});
        showTab(0);
        designStep([&] { m_editor->NuovoMessaggio(); });

        m_ui.fileNames << path;
        t.open = designStep([&] { command("cmdApriMess"); });
        t.toSource = step([&] { showTab(1); });
        t.toDesign = designStep([&] { showTab(0); });
        const QString saved = m_dir.filePath(QStringLiteral("salvato.mss"));
        m_ui.fileNames << saved;
        t.save = step([&] { command("cmdSalvaAs"); });
        const QString fromDesign = MessageFile::readForEditor(saved).body;
        showTab(1);
        m_ui.fileNames << saved;
        t.saveSource = step([&] { command("cmdSalvaAs"); });
        const QString fromSource = MessageFile::readForEditor(saved).body;
        designStep([&] { showTab(0); });
        designStep([&] { m_editor->NuovoMessaggio(); });
        m_ui.fileNames << path;
        t.openToSource = step([&] {
            command("cmdApriMess");
            showTab(1);
        });
        const QString source = m_editor->CODE->text();

        // The line end that closed the body in the file stays in the document,
        // before "</body>"; the file adds its own after "</html>".
        const QString end = QStringLiteral("</body></html>");
        const QString expected = html.chopped(end.size()) + QStringLiteral("\r\n") + end + QStringLiteral("\r\n");
        return fromDesign == expected && fromSource == expected && source + QStringLiteral("\r\n") == expected
            && m_ui.messages.isEmpty();
    }

    // Opens a message of about the given size and prints it into a PDF file; false
    // when the print failed or did not finish.
    bool print(qint64 bytes, Span& time, double& megabytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("stampa.mss"));
        MessageFile::write(path, {QStringLiteral("Notizie"), MessageFile::Priority::Normal, {}, body(bytes)});
        showTab(0);
        m_ui.fileNames << path;
        designStep([&] { command("cmdApriMess"); });
        const QString pdf = m_dir.filePath(QStringLiteral("stampa.pdf"));
        QSignalSpy finished(m_editor->DHTML, &HtmlEdit::printFinished);
        {
            PdfPrint dialog(pdf);
            const Stopwatch watch;
            command("cmdStampa");
            if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPrintWaitMilliseconds))
                return false;
            time = watch.span();
        }
        megabytes = QFileInfo(pdf).size() / 1e6;
        return finished.first().first().toBool();
    }

private:
    void command(const char* key) { m_editor->Dks->Commands().Item(QLatin1String(key))->action()->trigger(); }
    void showTab(int index) { m_editor->tb->setCurrentIndex(index); }

    template <typename Action>
    Span step(Action action)
    {
        const Stopwatch watch;
        action();
        m_editor->repaint();
        QCoreApplication::processEvents();
        return watch.span();
    }

    // A step that loads the design view: done when the view has pushed the states
    // of the new document, which it does once the document is laid out.
    template <typename Action>
    Span designStep(Action action)
    {
        QSignalSpy complete(m_editor->DHTML, &HtmlEdit::DocumentComplete);
        const Stopwatch watch;
        action();
        QSignalSpy pushed(m_editor->DHTML, &HtmlEdit::DisplayChanged);
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() && !pushed.isEmpty(); }, kWaitMilliseconds))
            std::fprintf(stderr, "the design view did not settle\n");
        m_editor->repaint();
        QCoreApplication::processEvents();
        return watch.span();
    }

    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    frmEditor* m_editor;
};
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (qgetenv("CORVENA_SOURCE_DIR").isEmpty())
        qputenv("CORVENA_SOURCE_DIR", CORVENA_SOURCE);
    QApplication app(argc, argv);
    QList<double> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toDouble();
    if (sizes.isEmpty())
        sizes = {0.35, 1.4, 2, 3.5};

    TestHome home;
    QList<Times> all;
    Span print;
    double printMegabytes = 0;
    {
        Bench bench;
        for (const double megabytes : sizes) {
            Times t;
            if (!bench.run(megabytes, t)) {
                std::fprintf(stderr, "%.2f MB: the saved body is not the opened one\n", megabytes);
                return 1;
            }
            std::printf("%5.2f MB: open %5.2f s   to source %5.2f s   to design %5.2f s   save %5.2f s   "
                        "save from the source %5.2f s   open, at once to source %5.2f s\n",
                        megabytes, t.open.wall, t.toSource.wall, t.toDesign.wall, t.save.wall, t.saveSource.wall,
                        t.openToSource.wall);
            std::printf("      processor: %5.2f s             %5.2f s             %5.2f s        %5.2f s   "
                        "                     %5.2f s                             %5.2f s\n",
                        t.open.cpu, t.toSource.cpu, t.toDesign.cpu, t.save.cpu, t.saveSource.cpu, t.openToSource.cpu);
            std::fflush(stdout);
            all << t;
        }
        if (!bench.print(200000, print, printMegabytes)) {
            std::fprintf(stderr, "the print of 200 KB failed or did not finish\n");
            return 1;
        }
        std::printf("0.20 MB printed into a PDF file: %.2f s, processor %.2f s, %.2f MB\n", print.wall, print.cpu,
                    printMegabytes);
    }
    for (const Times& t : std::as_const(all)) {
        if (t.megabytes == 2) {
            std::printf("switch_2mb_s=%.2f\n", t.toSource.wall);
            std::printf("save_2mb_s=%.2f\n", t.save.wall);
            std::printf("save_source_2mb_s=%.2f\n", t.saveSource.wall);
        }
    }
    std::printf("print_200kb_s=%.2f\n", print.wall);
    std::printf("print_200kb_mb=%.2f\n", printMegabytes);
    if (all.size() > 1) {
        const Times& small = all.first();
        const Times& large = all.last();
        std::printf("ratio=%.2f\n", (large.timed() / large.megabytes) / (small.timed() / small.megabytes));
        std::printf("cpu_ratio=%.2f\n", (large.timedCpu() / large.megabytes) / (small.timedCpu() / small.megabytes));
    }
    return 0;
}
