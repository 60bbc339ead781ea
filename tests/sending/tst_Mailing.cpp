/*
 * Exercises the mailing engine and its helpers under Qt Test. The unit tests cover placeholder
 * merging, display names, the block-limit arithmetic, address rules, blanking of local image paths
 * in merged HTML, and the choice of mail server. The scenario tests build a Harness whose Mailing
 * is wired to a fake clock, sender, recipient list and exchanger lookup. They call takeOrder and
 * then start, and drive the fake clock one tick at a time or to the end. Because time is fake,
 * each send's start time is an exact number to compare against. Stops, failing unticks or
 * unreadable rows can be injected between ticks. The results are read back from the mailing's
 * counters, the list's ticked rows, the fake sender's recorded mails and the unticks kept per
 * database.
 */
#include "BlockLimit.h"
#include "MailMerge.h"
#include "Mailing.h"
#include "MailingFakes.h"
#include "MergePlaceholder.h"
#include "RecipientAddress.h"
#include "bFunctions.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {
// A mailing over fakes: recipients a1@x.it ... an@x.it through an SMTP account.
struct Harness {
    // Each recipient gets the distinct address a<i>@x.it in row order. The HTML and text templates
    // use only the Rgs placeholder and the subject only the email one, so each mail shows which
    // row it came from. The account defaults to SMTP, so no exchanger lookup happens unless a test
    // turns useSmtp off.
    explicit Harness(int recipients = 3)
    {
        for (int i = 1; i <= recipients; ++i)
            list.add(QStringLiteral("a%1@x.it").arg(i));
        settings.htmlTemplate = QStringLiteral("<p>:::rgs:::</p>");
        settings.textTemplate = QStringLiteral(":::rgs:::");
        settings.subjectTemplate = QStringLiteral("Per :::email:::");
        settings.account.useSmtp = true;
        settings.account.server = QStringLiteral("smtp.x.it");
        settings.account.port = 587;
    }
    // takeOrder must come before start because the mailing walks only the rows taken in that
    // order. aMailingCoversTheOrderTakenAtItsStart relies on this by adding a row between the two
    // calls.
    void start()
    {
        mailing.takeOrder();
        mailing.start(settings);
    }
    // The whole mailing happens inside this call: the fake clock keeps firing until nothing is
    // left to run, which is why tests can check isRunning right after.
    void run()
    {
        start();
        clock.run();
    }

    // Members are built in declaration order. The clock, sender, list and exchanger fakes must
    // exist before the Mailing that is built from them, so this order has to stay.
    FakeClock clock;
    FakeSender sender{clock};
    FakeRecipients list;
    FakeMx mx;
    Mailing mailing{list, sender, mx, clock};
    // Handed to the mailing only at start, so tests set it after building the Harness and before
    // calling start or run.
    Mailing::Settings settings;
};

// The addresses kept as sent and still ticked, whatever their database.
QStringList sentButTicked(const Mailing& mailing)
{
    // Concatenates the kept addresses of every database in the order the mailing holds them, so a
    // test compares one flat list.
    QStringList addresses;
    for (const Mailing::Unrecorded& database : mailing.sentButTicked())
        addresses << database.addresses;
    return addresses;
}

// Fields not named keep a default-constructed QString, which is Null. The merge treats a Null
// value differently from an empty one, as the second and third rows of merge_data show.
RecipientRecord record(std::initializer_list<std::pair<RecipientRecord::Field, QString>> fields)
{
    RecipientRecord r;
    for (const auto& [field, value] : fields)
        r.text[size_t(field)] = value;
    return r;
}
}

// Each private slot is one test case. A slot with a _data twin runs once per row that the twin
// adds, reading that row through QFETCH.
class tst_Mailing : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void mergeFollowsThePlaceholderTable();
    void displayName_data();
    void displayName();
    void threeRecipientsTheSecondFails();
    void blockLimit_data();
    void blockLimit();
    void blockArithmetic_data();
    void blockArithmetic();
    void blockValues_data();
    void blockValues();
    void lastStepNeitherLimitsNorRearms();
    void stopDuringASend();
    void stopDuringThePause();
    void stopDuringTheBlockWait();
    void untickThatFails_data();
    void untickThatFails();
    void unticksDueWrittenBeforeTheNextOrder();
    void aKeptUntickBelongsToItsDatabase();
    void aMailingCoversTheOrderTakenAtItsStart();
    void unreadableRecipientsEndTheMailingAndSaySo();
    void noRecipientLeftEndsWithoutSending();
    void addressRule_data();
    void addressRule();
    void whatIsValidEmailTakesIsSendable();
    void unsendableAddressesFailWithoutASend();
    void localImagesOfValues_data();
    void localImagesOfValues();
    void aValueNeverMailsALocalFile();
    void serverChoice_data();
    void serverChoice();
    void directPortFromTheEnvironment();
};

// The rows pin the merge rules. Placeholders match case-sensitively, so :::Nom::: stays. A Null
// value leaves its placeholder, while an empty one removes it. Values go in without escaping. A
// placeholder inside a value resolves only if it comes later in the table.
void tst_Mailing::merge_data()
{
    using F = RecipientRecord::Field;
    QTest::addColumn<QString>("text");
    QTest::addColumn<RecipientRecord>("recipient");
    QTest::addColumn<QString>("merged");
    QTest::newRow("twice, and once in capitals")
        << ":::nom::: e :::nom::: ma :::Nom:::" << record({{F::Nom, "Anna"}}) << "Anna e Anna ma :::Nom:::";
    QTest::newRow("Null leaves the placeholder")
        << "fax :::fax:::, tel :::tel:::" << record({{F::Tel, "06 1"}}) << "fax :::fax:::, tel 06 1";
    QTest::newRow("empty value removes it") << "[:::cap:::]" << record({{F::Cap, ""}}) << "[]";
    // Rgs holds :::nom:::, so after the rgs pass the text reads <b>:::nom:::</b>, and the later
    // nom pass puts in the Nom value.
    QTest::newRow("a later placeholder in a value is replaced")
        << "<b>:::rgs:::</b>" << record({{F::Rgs, ":::nom:::"}, {F::Nom, "Anna"}}) << "<b>Anna</b>";
    // Nom holds :::rgs:::, but the rgs pass has already run when nom is replaced, so that
    // placeholder survives in the output.
    QTest::newRow("an earlier one stays")
        << ":::nom:::" << record({{F::Rgs, "Ditta"}, {F::Nom, ":::rgs:::"}}) << ":::rgs:::";
    QTest::newRow("value inserted unchanged")
        << ":::rgs:::" << record({{F::Rgs, "A & <B>"}}) << "A & <B>";
    RecipientRecord all;
    QString text;
    QString merged;
    const char* names[] = {"rgs", "nom", "email", "piva", "ind", "cap", "loc", "prov", "tel", "fax"};
    const F fields[] = {F::Rgs, F::Nom, F::Email, F::Piva, F::Ind, F::Cap, F::Loc, F::Prov, F::Tel, F::Fax};
    // Gives named field i the value i and appends its placeholder and expected value with a |
    // separator, so a mismatch shows which field went wrong.
    for (int i = 0; i < 10; ++i) {
        all.text[size_t(fields[i])] = QString::number(i);
        text += QStringLiteral(":::%1:::|").arg(QLatin1String(names[i]));
        merged += QString::number(i) + u'|';
    }
    // The campo fields are reached by arithmetic from Campo1, which needs Campo1 to Campo9 to be
    // consecutive in the Field enumeration. Their values c1 to c9 cannot be confused with the
    // digits above.
    for (int k = 1; k <= 9; ++k) {
        all.text[size_t(F::Campo1 + k - 1)] = QStringLiteral("c%1").arg(k);
        text += QStringLiteral(":::campo%1:::|").arg(k);
        merged += QStringLiteral("c%1|").arg(k);
    }
    QTest::newRow("all nineteen") << text << all << merged;
}

void tst_Mailing::merge()
{
    QFETCH(QString, text);
    QFETCH(RecipientRecord, recipient);
    QFETCH(QString, merged);
    QCOMPARE(MailMerge::merge(text, recipient), merged);
}

// The merge replaces the placeholders of the table in its order: a chain in which each
// value holds the next placeholder resolves whole, the reverse chain by one step only.
void tst_Mailing::mergeFollowsThePlaceholderTable()
{
    // Must list the placeholders in the same order as MergePlaceholder::All. The size check and
    // the per-entry text check fail first if the table grows or is reordered.
    const QStringList texts = {":::rgs:::",    ":::nom:::",    ":::email:::",  ":::piva:::",   ":::ind:::",
                               ":::cap:::",    ":::loc:::",    ":::prov:::",   ":::tel:::",    ":::fax:::",
                               ":::campo1:::", ":::campo2:::", ":::campo3:::", ":::campo4:::", ":::campo5:::",
                               ":::campo6:::", ":::campo7:::", ":::campo8:::", ":::campo9:::"};
    const auto& table = MergePlaceholder::All;
    QCOMPARE(qsizetype(table.size()), texts.size());
    RecipientRecord forward;
    RecipientRecord backward;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(MergePlaceholder::text(table[size_t(i)].field), texts[i]);
        // In the forward record, each field holds the next entry's placeholder and the last holds
        // a plain word. In the backward record, each field holds the previous entry's placeholder
        // and the first holds a plain word.
        forward.text[size_t(table[size_t(i)].field)] = i + 1 < texts.size() ? texts[i + 1] : QStringLiteral("fine");
        backward.text[size_t(table[size_t(i)].field)] = i > 0 ? texts[i - 1] : QStringLiteral("inizio");
    }
    // One pass in table order follows the forward chain all the way: each replacement brings in a
    // placeholder that is still to come.
    QCOMPARE(MailMerge::merge(texts.first(), forward), QStringLiteral("fine"));
    // Merging the last placeholder into the backward record yields the second-to-last placeholder.
    // That entry's pass is already over, so the text stops there.
    QCOMPARE(MailMerge::merge(texts.last(), backward), texts[texts.size() - 2]);
}

// The name is Rgs when it is non-empty, else Nom. An empty Rgs with a Null Nom falls back to the
// email. A record with no fields at all gives an empty name.
void tst_Mailing::displayName_data()
{
    using F = RecipientRecord::Field;
    QTest::addColumn<RecipientRecord>("recipient");
    QTest::addColumn<QString>("name");
    QTest::newRow("company") << record({{F::Rgs, "Ditta"}, {F::Nom, "Anna"}, {F::Email, "a@x.it"}}) << "Ditta";
    QTest::newRow("empty company, name") << record({{F::Rgs, ""}, {F::Nom, "Anna"}, {F::Email, "a@x.it"}}) << "Anna";
    QTest::newRow("empty company, Null name") << record({{F::Rgs, ""}, {F::Email, "a@x.it"}}) << "a@x.it";
    QTest::newRow("nothing") << record({}) << "";
}

void tst_Mailing::displayName()
{
    QFETCH(RecipientRecord, recipient);
    QFETCH(QString, name);
    QCOMPARE(MailMerge::displayName(recipient), name);
}

// The fake sender refuses a2, so a2 counts as failed and stays ticked, while a1 and a3 are sent
// and unticked. toSendChanged fires once per recipient, the failed one included, ending at 0.
void tst_Mailing::threeRecipientsTheSecondFails()
{
    Harness h;
    // rows[1] is a2. Giving it its own Rgs value lets the mail checks below tell its merge apart
    // from the others.
    h.list.rows[1].text[RecipientRecord::Rgs] = QStringLiteral("Seconda");
    h.sender.refused.insert(QStringLiteral("a2@x.it"));
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    QSignalSpy toSend(&h.mailing, &Mailing::toSendChanged);
    h.run();
    QCOMPARE(h.sender.addresses(), (QStringList{"a1@x.it", "a2@x.it", "a3@x.it"}));
    QCOMPARE(h.mailing.sent(), 2);
    QCOMPARE(h.mailing.failed(), 1);
    QCOMPARE(h.mailing.toSend(), 0);
    QCOMPARE(h.list.ticked(), QStringList{"a2@x.it"});
    QCOMPARE(ended.size(), 1);
    QCOMPARE(toSend.size(), 3);
    QVERIFY(!h.mailing.isRunning());
    // merged per recipient, templates kept
    QCOMPARE(h.sender.mails[1].html, QStringLiteral("<p>Seconda</p>"));
    QCOMPARE(h.sender.mails[1].subject, QStringLiteral("Per a2@x.it"));
    QCOMPARE(h.sender.mails[2].text, QStringLiteral("R"));
    // toName is the display name, which for this row is its Rgs value.
    QCOMPARE(h.sender.mails[1].toName, QStringLiteral("Seconda"));
    // each message one pause after the previous step's end
    QCOMPARE(h.sender.starts, (QList<qint64>{200, 400, 600}));
}

void tst_Mailing::blockLimit_data()
{
    QTest::addColumn<int>("maxMessages");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<qint64>("pauseMs");
    QTest::addColumn<qint64>("sendMs");
    QTest::addColumn<QList<qint64>>("starts");
    // The pause is 200 ms. With 3 s sends, a1 ends at 3200 and a2 starts at 3400. a2 fills the
    // window of two, so a3 waits for the window's end at 60000 plus one pause: 60200.
    QTest::newRow("N=2 M=1, sends of 3 s: the third one minute and a pause after the start")
        << 2 << 1 << 4 << qint64(200) << qint64(3000) << QList<qint64>{200, 3400, 60200, 63400};
    // With 40 s sends, a2 ends at 80400. That is past the 60 s window, so a new window opens with
    // no wait and a3 starts one pause later, at 80600.
    QTest::newRow("N=2 M=1, sends of 40 s: the window runs out, no wait")
        << 2 << 1 << 4 << qint64(200) << qint64(40000) << QList<qint64>{200, 40400, 80600, 120800};
    QTest::newRow("N=1: one message per window")
        << 1 << 1 << 3 << qint64(200) << qint64(1000) << QList<qint64>{200, 60200, 120200};
    // N=0 behaves like N=1. After each 1 s send, the next message waits for the window's end plus
    // one pause.
    QTest::newRow("N=0: one message per window")
        << 0 << 1 << 3 << qint64(200) << qint64(1000) << QList<qint64>{200, 60200, 120200};
    // Fifty starts 1200 ms apart (200 pause plus 1000 send): the 50th ends at 60000. The 300 s
    // window is then full, so the 51st starts at 300000 plus 200.
    QList<qint64> fifty;
    for (int i = 0; i < 50; ++i)
        fifty << 200 + i * 1200;
    fifty << 300200;
    QTest::newRow("N=50 M=5: the 51st one pause after five minutes")
        << 50 << 5 << 51 << qint64(200) << qint64(1000) << fifty;
    // Each step lasts 1500 ms, which counts as one whole second and is beyond a window of 0. So
    // every message opens a new window without waiting, and the starts are pause plus send apart:
    // 500, 2000, 3500.
    QTest::newRow("M=0: every step past a whole second opens a new window")
        << 1 << 0 << 3 << qint64(500) << qint64(1000) << QList<qint64>{500, 2000, 3500};
}

// Runs one row in block mode with M converted to seconds. Every recipient must still be sent, only
// later.
void tst_Mailing::blockLimit()
{
    QFETCH(int, maxMessages);
    QFETCH(int, minutes);
    QFETCH(int, recipients);
    QFETCH(qint64, pauseMs);
    QFETCH(qint64, sendMs);
    QFETCH(QList<qint64>, starts);
    Harness h(recipients);
    h.settings.pauseMs = pauseMs;
    h.settings.blockMode = true;
    h.settings.blockMaxMessages = maxMessages;
    h.settings.blockWindowSeconds = minutes * 60;
    h.sender.sendMs = sendMs;
    h.run();
    QCOMPARE(h.sender.starts, starts);
    QCOMPARE(h.mailing.sent(), recipients);
}

void tst_Mailing::blockArithmetic_data()
{
    // window of 10 s, at most 2: (step end in ms, expected wait, expected count after)
    QTest::addColumn<QList<qint64>>("ends");
    QTest::addColumn<QList<qint64>>("waits");
    QTest::addColumn<QList<int>>("counts");
    // 10999 ms is 10 whole seconds, equal to the window and so not beyond it. The same window goes
    // on and counts its second message.
    QTest::newRow("elapsed equal to the window is not beyond it")
        << QList<qint64>{10999} << QList<qint64>{0} << QList<int>{2};
    // 11000 ms is 11 s, beyond 10, so a new window starts with a count of 1.
    QTest::newRow("whole seconds: 11.0 s is beyond it")
        << QList<qint64>{11000} << QList<qint64>{0} << QList<int>{1};
    // At 4000 the window already holds two. The next message waits until the window ends at 10000,
    // a wait of 6000, and then counts as the first message of the new window.
    QTest::newRow("count reaches N: wait for the window's end")
        << QList<qint64>{1000, 4000} << QList<qint64>{0, 6000} << QList<int>{2, 1};
    // After that wait, the window begins at 10000 rather than at 4000. At 12000 its second message
    // is counted. At 20500 it is full and its end has passed, so the wait is 0 and a fresh window
    // counts 1.
    QTest::newRow("the new window starts at the old end")
        << QList<qint64>{1000, 4000, 12000, 20500} << QList<qint64>{0, 6000, 0, 0} << QList<int>{2, 1, 2, 1};
}

void tst_Mailing::blockArithmetic()
{
    QFETCH(QList<qint64>, ends);
    QFETCH(QList<qint64>, waits);
    QFETCH(QList<int>, counts);
    // A window opening at 0 ms, holding at most 2 messages and lasting 10 seconds. The first
    // message counts as soon as the limit starts.
    BlockLimit limit;
    limit.start(0, 2, 10);
    QCOMPARE(limit.count(), 1);
    for (int i = 0; i < ends.size(); ++i) {
        QCOMPARE(limit.afterStep(ends[i]), waits[i]);
        QCOMPARE(limit.count(), counts[i]);
    }
}

// The typed limits: one text read as N messages and as M minutes (in seconds); -1 none.
void tst_Mailing::blockValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxMessages");
    QTest::addColumn<int>("windowSeconds");
    // Each text is read both as N and as M in seconds: 50 becomes 50 messages or 3000 seconds.
    // Text that is not a number, a negative number or 1e12 gives no limit either way.
    QTest::newRow("designed N") << "50" << 50 << 3000;
    QTest::newRow("designed M") << "5" << 5 << 300;
    QTest::newRow("letters") << "tanti" << -1 << -1;
    QTest::newRow("one letter") << "x" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
    QTest::newRow("negative") << "-1" << -1 << -1;
    QTest::newRow("N too large") << "1e12" << -1 << -1;
    // 40000000 fits in an int as N, but times 60 it passes 2147483647, so no window is produced.
    QTest::newRow("M x 60 beyond 32 bits") << "40000000" << 40000000 << -1;
    QTest::newRow("decimal minutes") << "2.5" << 2 << 150; // N halves to even
    QTest::newRow("whole N") << "3" << 3 << 180;
    QTest::newRow("seconds halve to even") << "0.0125" << 0 << 1; // 0.75 s rounds to 1
    // 0 is a valid value for both, unlike the -1 that stands for none here.
    QTest::newRow("none at all") << "0" << 0 << 0;
}

void tst_Mailing::blockValues()
{
    QFETCH(QString, text);
    QFETCH(int, maxMessages);
    QFETCH(int, windowSeconds);
    // value_or(-1) turns an empty optional into -1, so one column covers both a value and its
    // absence.
    QCOMPARE(BlockLimit::maxMessagesFrom(text).value_or(-1), maxMessages);
    QCOMPARE(BlockLimit::windowSecondsFrom(text).value_or(-1), windowSeconds);
}

void tst_Mailing::lastStepNeitherLimitsNorRearms()
{
    // With one message per 60 s, the first step waits until 60000 plus a 200 ms pause, so due is
    // 60200 and the window now starts at 60000. After the second and last step, nothing is armed
    // and the window start stays where it was.
    Harness h(2);
    h.settings.blockMode = true;
    h.settings.blockMaxMessages = 1;
    h.settings.blockWindowSeconds = 60;
    h.start();
    h.clock.run(1);
    QCOMPARE(h.mailing.blockLimit().count(), 1);
    QCOMPARE(h.clock.due, 60200);
    h.clock.run(1);
    QCOMPARE(h.mailing.sent(), 2);
    QVERIFY(!h.clock.isArmed());
    QCOMPARE(h.mailing.blockLimit().windowStartMs(), 60000); // not moved by the last step
    QVERIFY(!h.mailing.isRunning());
}

void tst_Mailing::stopDuringASend()
{
    Harness h(3);
    // The fake sender calls this hook while message n is in flight. Stopping inside the second
    // send aborts it through the sender once, yet it counts as sent. a3 is never tried, and ended
    // fires once with the clock disarmed.
    h.sender.duringSend = [&](int n) {
        if (n == 2)
            h.mailing.stop();
    };
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    h.run();
    QCOMPARE(h.sender.mails.size(), 2);
    QCOMPARE(h.mailing.sent(), 2); // the interrupted send counts
    QCOMPARE(h.list.ticked(), QStringList{"a3@x.it"});
    QCOMPARE(h.sender.stops, 1);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!h.clock.isArmed());
}

void tst_Mailing::stopDuringThePause()
{
    Harness h(3);
    h.start();
    // After one step the mailing is waiting out the pause on an armed clock. stop ends it at once,
    // emitting ended synchronously and disarming the clock.
    h.clock.run(1);
    QVERIFY(h.clock.isArmed());
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    h.mailing.stop();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!h.clock.isArmed());
    h.clock.handler(); // a tick already on its way sends nothing
    QCOMPARE(h.sender.mails.size(), 1);
    QVERIFY(!h.mailing.isRunning());
}

void tst_Mailing::stopDuringTheBlockWait()
{
    Harness h(3);
    h.settings.blockMode = true;
    h.settings.blockMaxMessages = 1;
    h.settings.blockWindowSeconds = 300;
    h.start();
    h.clock.run(1);
    // With N=1 and a 300 s window, the wait after a1 runs to 300000 plus 200. Stopping at 100000,
    // in the middle of that wait, disarms the clock and sends nothing more.
    QCOMPARE(h.clock.due, 300200);
    h.clock.now = 100000;
    h.mailing.stop();
    QVERIFY(!h.clock.isArmed());
    QCOMPARE(h.sender.mails.size(), 1);
    QVERIFY(!h.mailing.isRunning());
}

// An untick comes with the acceptance, before the dialogue's goodbye, and is tried once
// more before the next recipient: when that fails too, the mailing ends there, so at
// most one recipient is sent without a record; it is kept, with its address.
void tst_Mailing::untickThatFails_data()
{
    QTest::addColumn<int>("failing"); // the next so many unticks fail
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QList<qint64>>("unticks");
    QTest::addColumn<QStringList>("tickedAtGoodbye");
    QTest::addColumn<QStringList>("sentButTicked");
    // With no failures, each recipient is unticked right after acceptance. At each goodbye only
    // the recipients not yet sent are still ticked, and at the last goodbye none are.
    QTest::newRow("none") << 0 << QStringList{"a1@x.it", "a2@x.it", "a3@x.it"} << QList<qint64>{1, 2, 3}
                          << QStringList{"a2@x.it,a3@x.it", "a3@x.it", ""} << QStringList{};
    // With one failure, a1's first untick fails, so all three are still ticked at its goodbye. The
    // retry before a2 lands, which gives unticks of 1, 1, 2, 3.
    QTest::newRow("a short lock: the retry lands")
        << 1 << QStringList{"a1@x.it", "a2@x.it", "a3@x.it"} << QList<qint64>{1, 1, 2, 3}
        << QStringList{"a1@x.it,a2@x.it,a3@x.it", "a3@x.it", ""} << QStringList{};
    // With two failures, the retry fails as well. The mailing ends after a1 and keeps a1 as sent
    // but still ticked.
    QTest::newRow("the retry fails: no further send")
        << 2 << QStringList{"a1@x.it"} << QList<qint64>{1, 1} << QStringList{"a1@x.it,a2@x.it,a3@x.it"}
        << QStringList{"a1@x.it"};
    // Endless failures give the same outcome as two, because the mailing makes no more than two
    // attempts.
    QTest::newRow("every untick fails") << 1000 << QStringList{"a1@x.it"} << QList<qint64>{1, 1}
                                        << QStringList{"a1@x.it,a2@x.it,a3@x.it"} << QStringList{"a1@x.it"};
}

void tst_Mailing::untickThatFails()
{
    QFETCH(int, failing);
    QFETCH(QStringList, sent);
    QFETCH(QList<qint64>, unticks);
    QFETCH(QStringList, tickedAtGoodbye);
    QFETCH(QStringList, sentButTicked);
    Harness h(3);
    QStringList ticked;
    // Records the ticked addresses, joined by commas, at each message's goodbye. This shows
    // whether that message's untick landed before it.
    h.sender.atGoodbye = [&](int) { ticked << h.list.ticked().join(u','); };
    h.list.failingUnticks = failing;
    // each failed attempt is written to the log
    for (int i = 0; i < qMin(failing, 2); ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Recipient 1 was sent but its tick could not be cleared")));
    h.run();
    QCOMPARE(h.sender.addresses(), sent);
    QCOMPARE(h.list.unticks, unticks);
    QCOMPARE(ticked, tickedAtGoodbye);
    QCOMPARE(::sentButTicked(h.mailing), sentButTicked);
    // untickStopped is true exactly when the mailing ended because of an untick it had to keep.
    QCOMPARE(h.mailing.untickStopped(), !sentButTicked.isEmpty());
    if (!sentButTicked.isEmpty()) {
        QCOMPARE(h.mailing.sentButTicked().size(), 1);
        // The kept entry names the database file in use and the failure text reported by the fake
        // list.
        QCOMPARE(h.mailing.sentButTicked()[0].database, h.list.file);
        QCOMPARE(h.mailing.sentButTicked()[0].failure, QStringLiteral("locked"));
    }
    QCOMPARE(h.mailing.sent(), sent.size());
    QCOMPARE(h.mailing.failed(), 0);
    // Recipients never reached stay counted in toSend; they are not counted as failed.
    QCOMPARE(h.mailing.toSend(), 3 - sent.size());
    QVERIFY(!h.mailing.isRunning());

    // The last chance of the last recipient is the end of the mailing.
    Harness last(1);
    last.list.failingUnticks = 1;
    last.run();
    // With a single recipient there is no next one, yet the untick is still retried once before
    // the mailing ends, and that retry clears the tick.
    QCOMPARE(last.list.unticks, (QList<qint64>{1, 1}));
    QVERIFY(last.list.ticked().isEmpty());
    QVERIFY(::sentButTicked(last.mailing).isEmpty());
}

// What was sent without a record stays due, with its address, until it is written: a
// new mailing writes it before it takes its order, and never sends to it again.
void tst_Mailing::unticksDueWrittenBeforeTheNextOrder()
{
    Harness h(3);
    // Three failures: the mailing uses two and keeps a1. The first recordUnticksDue uses the third
    // and returns false; the second one writes it. All four unticks are of row 1.
    h.list.failingUnticks = 3;
    h.run();
    QCOMPARE(sentButTicked(h.mailing), QStringList{"a1@x.it"});
    // still failing: nothing is written, the window does not start
    QVERIFY(!h.mailing.recordUnticksDue());
    QCOMPARE(sentButTicked(h.mailing), QStringList{"a1@x.it"});
    QVERIFY(h.mailing.recordUnticksDue());
    QVERIFY(h.mailing.sentButTicked().isEmpty());
    QCOMPARE(h.list.unticks, (QList<qint64>{1, 1, 1, 1}));
    // The second run finds a1 already unticked, so only a2 and a3 are sent and a1 appears once in
    // the sender's cumulative list.
    h.run();
    QCOMPARE(h.sender.addresses(), (QStringList{"a1@x.it", "a2@x.it", "a3@x.it"}));
    QVERIFY(h.list.ticked().isEmpty());
    QVERIFY(!h.mailing.untickStopped());
}

// An untick kept from a mailing belongs to that mailing's database: it is tried there
// alone, also while another database is in use, and holds back no mailing on that
// other one, which neither writes it nor drops it.
void tst_Mailing::aKeptUntickBelongsToItsDatabase()
{
    Harness h(3);
    const QString first = h.list.file;
    // Two failures end the first mailing after a1, which is kept against the first file.
    h.list.failingUnticks = 2;
    h.run();
    QCOMPARE(h.sender.addresses(), QStringList{"a1@x.it"});
    // another database, its recipients under the same ids, all ticked
    h.list.file = QStringLiteral("/dati/altro.db");
    h.list.failingUnticks = 1;
    // The kept untick is tried on the first file and spends the one failure. It belongs elsewhere,
    // so recordUnticksDue still lets this database go ahead and keeps the entry.
    QVERIFY(h.mailing.recordUnticksDue());
    QCOMPARE(h.list.untickedIn.last(), first);
    h.list.untickedIn.clear();
    h.run();
    // The other database's rows are sent in full, its own a1 included, and all three unticks go to
    // that file. The kept untick is neither written nor dropped.
    QCOMPARE(h.sender.addresses(), (QStringList{"a1@x.it", "a1@x.it", "a2@x.it", "a3@x.it"}));
    QCOMPARE(h.list.untickedIn, QStringList(3, h.list.file));
    QVERIFY(h.list.ticked().isEmpty());
    QCOMPARE(h.mailing.sentButTicked().size(), 1);
    QCOMPARE(h.mailing.sentButTicked()[0].database, first);
    QCOMPARE(h.mailing.sentButTicked()[0].addresses, QStringList{"a1@x.it"});
    // back on its own database, which still cannot take it: no mailing there
    h.list.file = first;
    h.list.failingUnticks = 1;
    // Back on the first file with one untick failure set, recordUnticksDue returns false.
    QVERIFY(!h.mailing.recordUnticksDue());
    // once it can, it is written there
    h.list.untickedIn.clear();
    h.list.file = QStringLiteral("/dati/altro.db");
    // On the other file, with no failures left, the kept untick is written to the first file and
    // the list of kept entries is emptied.
    QVERIFY(h.mailing.recordUnticksDue());
    QCOMPARE(h.list.untickedIn, QStringList{first});
    QVERIFY(h.mailing.sentButTicked().isEmpty());
}

// The mailing walks the order taken at its start to its end, and counts from it: a
// recipient ticked later (while a notice of the start waits for the user) waits for
// the next mailing; one unticked by another program on the way is passed over and
// taken off the count, neither sent nor failed.
void tst_Mailing::aMailingCoversTheOrderTakenAtItsStart()
{
    Harness h(4);
    // takeOrder returns how many rows it took: the four ticked ones.
    QCOMPARE(h.mailing.takeOrder(), 4);
    // a0 is added and moved to the front only after the order is taken, so it is not part of this
    // mailing and stays ticked.
    h.list.add(QStringLiteral("a0@x.it"));
    h.list.rows.move(h.list.rows.size() - 1, 0); // it sorts first
    h.mailing.start(h.settings);
    QList<int> toSend;
    connect(&h.mailing, &Mailing::toSendChanged, this, [&](int n) { toSend << n; });
    // a3 is unticked while a1 is being sent, and the walk skips it. toSend reads 3 after a1, 2
    // after a2, then 0 once a3 is passed over and a4 is sent; there is no separate value for the
    // skip.
    h.sender.atGoodbye = [&](int n) {
        if (n == 1)
            h.list.rows[3].sel = false; // a3, ahead of the walk
    };
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    h.clock.run();
    QCOMPARE(h.sender.addresses(), (QStringList{"a1@x.it", "a2@x.it", "a4@x.it"}));
    QCOMPARE(toSend, (QList<int>{3, 2, 0}));
    QCOMPARE(h.mailing.sent(), 3);
    QCOMPARE(h.mailing.failed(), 0);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(h.list.ticked(), QStringList{"a0@x.it"});
}

void tst_Mailing::unreadableRecipientsEndTheMailingAndSaySo()
{
    Harness h(3);
    h.start();
    // After a1 the list becomes unreadable. The next read ends the mailing, readFailed becomes
    // true, and the two unsent recipients stay counted in toSend.
    h.clock.run(1);
    QVERIFY(!h.mailing.readFailed());
    h.list.unreadable = true;
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    h.clock.run();
    QCOMPARE(ended.size(), 1);
    QVERIFY(h.mailing.readFailed());
    QCOMPARE(h.sender.mails.size(), 1);
    QCOMPARE(h.mailing.toSend(), 2);
    // a new mailing starts with a clean slate
    h.list.unreadable = false;
    h.run();
    QVERIFY(!h.mailing.readFailed());
}

void tst_Mailing::noRecipientLeftEndsWithoutSending()
{
    // Two rows unticked mid-run are passed over and leave the count, with no send and no failure.
    Harness h(3);
    h.start();
    h.clock.run(1);
    h.list.rows[1].sel = false; // another program unticks the rest
    h.list.rows[2].sel = false;
    QSignalSpy ended(&h.mailing, &Mailing::ended);
    h.clock.run();
    QCOMPARE(h.sender.mails.size(), 1);
    // the rows passed over are off the count
    QCOMPARE(h.mailing.toSend(), 0);
    QCOMPARE(ended.size(), 1);
}

void tst_Mailing::addressRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("sendable");
    // The rule accepts only a plain dot-atom on each side of a single @. Quotes, spaces, commas,
    // brackets, line ends, non-ASCII letters and address literals are rejected, as is an empty run
    // between dots. Every atom character and a one-label domain pass.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no @") << "name" << false;
    QTest::newRow("two @") << "a@b@c" << false;
    QTest::newRow("no local part") << "@c" << false;
    QTest::newRow("no domain") << "a@" << false;
    QTest::newRow("two dots in the local part") << "a..b@c" << false;
    QTest::newRow("two dots, as IsValidEmail takes it") << "a..b@example.com" << false;
    QTest::newRow("leading dot") << ".a@example.com" << false;
    QTest::newRow("dot before @") << "a.@example.com" << false;
    QTest::newRow("dot after @") << "a@.example.com" << false;
    QTest::newRow("trailing dot") << "a@example.com." << false;
    QTest::newRow("two dots in the domain") << "a@example..com" << false;
    QTest::newRow("space") << "anna@ x.it " << false;
    QTest::newRow("comma: two recipients") << "a@x.it,b@x.it" << false;
    QTest::newRow("angle bracket") << "a>@x.it" << false;
    QTest::newRow("quoted local part") << "\"a b\"@x.it" << false;
    // A CR LF in the address would end the SMTP command line it is written into, so it must be
    // rejected.
    QTest::newRow("line end") << "a@x.it\r\nRCPT TO:<b@x.it>" << false;
    QTest::newRow("accented letter") << u"perch\u00e9@example.com"_qs << false;
    QTest::newRow("address literal") << "a@[127.0.0.1]" << false;
    QTest::newRow("plain") << "mario.rossi@example.it" << true;
    QTest::newRow("plus and tag") << "name+tag@example.com" << true;
    QTest::newRow("long last label") << "info@example.online" << true;
    QTest::newRow("= and -") << "a=b-c@example.com" << true;
    QTest::newRow("capitals and underscores") << "Mario_Rossi@Ex_ample.COM" << true;
    QTest::newRow("apostrophe") << "d'amico@example.com" << true;
    QTest::newRow("one label") << "postmaster@localhost" << true;
    QTest::newRow("every atom character") << "!#$%&'*+-/=?^_`{|}~@x.it" << true;
}

void tst_Mailing::addressRule()
{
    QFETCH(QString, address);
    QFETCH(bool, sendable);
    QCOMPARE(RecipientAddress::isSendable(address), sendable);
}

void tst_Mailing::whatIsValidEmailTakesIsSendable()
{
    // Addresses over IsValidEmail's characters (and "+"): every one it takes whose two
    // parts have no empty run between dots passes the mailing's rule.
    QRandomGenerator random(25);
    const QString characters = QStringLiteral("aZ09_.=-+@");
    int taken = 0;
    for (int i = 0; i < 200000; ++i) {
        QString address;
        // Address lengths run from 4 to 13 characters.
        for (int n = 4 + int(random.bounded(10)); n > 0; --n)
            address += characters.at(random.bounded(int(characters.size())));
        if (!bFunctions::IsValidEmail(address))
            continue;
        ++taken;
        const QStringList parts = address.split(u'@');
        // The check runs one way only: dot-atom addresses that IsValidEmail accepts must be
        // sendable. Accepted addresses with empty runs between dots may go either way.
        const bool dotAtom = std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
            return !part.startsWith(u'.') && !part.endsWith(u'.') && !part.contains(QLatin1String(".."));
        });
        QVERIFY2(!dotAtom || RecipientAddress::isSendable(address), qPrintable(address));
    }
    // Ensures the sample contained enough accepted addresses for the loop to have checked
    // something.
    QVERIFY(taken > 100);
}

void tst_Mailing::unsendableAddressesFailWithoutASend()
{
    // Starting from no rows, the six bad texts, one good address and one Null address make eight
    // rows. The seven bad ones fail without reaching the sender and stay ticked.
    Harness h(0);
    for (const char* address : {"", "name", "a@b@c", "@c", "a@", "a..b@c", "ok@x.it"})
        h.list.add(QLatin1String(address));
    h.list.add(QString()); // a Null address
    h.run();
    QCOMPARE(h.sender.addresses(), QStringList{"ok@x.it"});
    QCOMPARE(h.mailing.sent(), 1);
    QCOMPARE(h.mailing.failed(), 7);
    QCOMPARE(h.mailing.toSend(), 0);
    QCOMPARE(h.list.ticked().size(), 7);
    QVERIFY(!h.list.ticked().contains(QStringLiteral("ok@x.it")));
}

void tst_Mailing::localImagesOfValues_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("dropped");
    const QString logo = QStringLiteral("<img src=\"/home/u/logo.png\">");
    // An unquoted src becomes an empty quoted one, and the returned list gives the path that was
    // dropped.
    QTest::newRow("unquoted path") << "<p>Rossi <img src=/home/u/id.png></p>" << "<p>Rossi <img src=\"\"></p>"
                                   << QStringList{"/home/u/id.png"};
    QTest::newRow("unquoted, then another attribute")
        << "<img src=/etc/passwd alt=x>" << "<img src=\"\" alt=x>" << QStringList{"/etc/passwd"};
    // Tag and attribute names match in any case. A file: URL is reported as its path, and the
    // original quote style is kept.
    QTest::newRow("file: URL, capitals") << "<IMG SRC='file:///home/u/id.png'>" << "<IMG SRC=''>"
                                          << QStringList{"/home/u/id.png"};
    QTest::newRow("background") << "<td background=\"/home/u/b.gif\">" << "<td background=\"\">"
                                << QStringList{"/home/u/b.gif"};
    // Paths that appear in the template are allowed, and a file: URL naming the same path is
    // allowed too.
    QTest::newRow("the message's own image, twice") << logo + logo << logo + logo << QStringList{};
    QTest::newRow("the message's own image, as a URL")
        << "<img src=\"file:///home/u/logo.png\">" << "<img src=\"file:///home/u/logo.png\">" << QStringList{};
    // Only absolute local paths and file: URLs count. Remote, relative, data and network-path
    // references are left untouched.
    QTest::newRow("remote, relative, data and network path")
        << "<img src=\"http://x.it/a.png\"><img src=\"a.png\"><img src=\"data:image/png;base64,AA\"><img src=\"//x.it/a.png\">"
        << "<img src=\"http://x.it/a.png\"><img src=\"a.png\"><img src=\"data:image/png;base64,AA\"><img src=\"//x.it/a.png\">"
        << QStringList{};
    // Text outside a tag is left as it is.
    QTest::newRow("text outside a tag") << "src=/etc/passwd" << "src=/etc/passwd" << QStringList{};
    // Several dropped paths are returned in document order.
    QTest::newRow("two, in order") << "<img src=/a.png><img src=\"/b.png\">" << "<img src=\"\"><img src=\"\">"
                                   << QStringList{"/a.png", "/b.png"};
}

void tst_Mailing::localImagesOfValues()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QFETCH(QStringList, dropped);
    // The allowed set comes from a template holding only the logo.
    const QSet<QString> allowed = MailMerge::localImages(QStringLiteral("<p><img src=\"/home/u/logo.png\"></p>"));
    QCOMPARE(allowed, QSet<QString>{"/home/u/logo.png"});
    QString out = html;
    QCOMPARE(MailMerge::dropLocalImages(out, allowed), dropped);
    QCOMPARE(out, kept);
    // read again, the result names no other local file
    QVERIFY((MailMerge::localImages(out) - allowed).isEmpty());
}

void tst_Mailing::aValueNeverMailsALocalFile()
{
    Harness h(2);
    // The user's own image stays; one whose path a value completes does not.
    h.settings.htmlTemplate = QStringLiteral("<p>:::rgs:::</p><img src=\"/home/u/logo.png\"><img src=\"/img/:::campo1:::.png\">");
    h.list.rows[0].text[RecipientRecord::Rgs] = QStringLiteral("Rossi <img src=/home/u/id.png>");
    h.list.rows[0].text[RecipientRecord::Campo1] = QStringLiteral("a");
    h.list.rows[1].text[RecipientRecord::Rgs] = QStringLiteral("Bianchi <img src=\"/home/u/logo.png\">");
    h.run();
    // Row 0: the image from the value is blanked and the template's logo stays. The path completed
    // by Campo1 to /img/a.png is no longer the template's own path, so it is blanked too.
    QCOMPARE(h.sender.mails[0].html,
             QStringLiteral("<p>Rossi <img src=\"\"></p><img src=\"/home/u/logo.png\"><img src=\"\">"));
    // Row 1 leaves Campo1 Null, so its placeholder stays and the path matches the template's own.
    // The logo brought in by the value is in the allowed set and is kept.
    QCOMPARE(h.sender.mails[1].html, QStringLiteral("<p>Bianchi <img src=\"/home/u/logo.png\"></p><img "
                                                    "src=\"/home/u/logo.png\"><img src=\"/img/:::campo1:::.png\">"));
    // the text and the subject are merged as they are
    QCOMPARE(h.sender.mails[0].text, QStringLiteral("Rossi <img src=/home/u/id.png>"));
    QCOMPARE(h.mailing.sent(), 2);
}

void tst_Mailing::serverChoice_data()
{
    QTest::addColumn<bool>("useSmtp");
    QTest::addColumn<bool>("authentic");
    QTest::addColumn<QString>("mxHost");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("sent");
    QTest::newRow("account with login") << true << true << "" << "smtp.x.it" << 587 << "io" << 1;
    QTest::newRow("account without login") << true << false << "" << "smtp.x.it" << 587 << "" << 1;
    // Direct delivery looks up the exchanger of the recipient's domain and sends to it on port 25,
    // with no login whatever the account says.
    QTest::newRow("direct delivery") << false << true << "mx.x.it" << "mx.x.it" << 25 << "" << 1;
    // With no exchanger the message still reaches the sender, with no host, but it is not counted
    // as sent and its row stays ticked.
    QTest::newRow("direct, no exchanger") << false << false << "" << "" << 25 << "" << 0;
}

void tst_Mailing::serverChoice()
{
    QFETCH(bool, useSmtp);
    QFETCH(bool, authentic);
    QFETCH(QString, mxHost);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(int, sent);
    // Clears the port override so the direct rows expect the default of 25.
    qunsetenv("CORVENA_DIRECT_PORT");
    Harness h(1);
    h.list.rows[0].text[RecipientRecord::Email] = QStringLiteral("anna@x.it");
    h.settings.account.useSmtp = useSmtp;
    h.settings.account.authentic = authentic;
    h.settings.account.username = QStringLiteral("io");
    h.settings.account.password = QStringLiteral("pw");
    h.mx.hosts.insert(QStringLiteral("x.it"), mxHost);
    h.run();
    QCOMPARE(h.sender.mails.size(), 1);
    const MailServer& server = h.sender.mails[0].server;
    QCOMPARE(server.host, host);
    QCOMPARE(server.port, std::optional<int>(port));
    // Login is used only for an SMTP account that asks for it, and the username and password are
    // passed only then.
    QCOMPARE(server.authentic, useSmtp && authentic);
    QCOMPARE(server.username, user);
    QCOMPARE(server.password, user.isEmpty() ? QString() : QStringLiteral("pw"));
    QCOMPARE(h.mx.queried, useSmtp ? QStringList() : QStringList{"x.it"});
    QCOMPARE(h.mailing.sent(), sent);
    QCOMPARE(h.list.ticked().size(), 1 - sent);
}

void tst_Mailing::directPortFromTheEnvironment()
{
    // domainOf takes what follows the @, trimmed of spaces, and returns text that has no @
    // unchanged.
    QCOMPARE(MailMerge::domainOf(QStringLiteral("anna@ x.it ")), QStringLiteral("x.it"));
    QCOMPARE(MailMerge::domainOf(QStringLiteral("x.it")), QStringLiteral("x.it"));
    qputenv("CORVENA_DIRECT_PORT", "2525");
    QCOMPARE(Mailing::directPort(), 2525);
    // 99999 lies outside the 16-bit port range, so it falls back to 25, the same value an unset
    // variable gives.
    qputenv("CORVENA_DIRECT_PORT", "99999");
    QCOMPARE(Mailing::directPort(), 25);
    qunsetenv("CORVENA_DIRECT_PORT");
    QCOMPARE(Mailing::directPort(), 25);
}

// Runs the tests with a non-GUI application object, which is enough for signals, timers and
// QSignalSpy.
QTEST_GUILESS_MAIN(tst_Mailing)
#include "tst_Mailing.moc"
