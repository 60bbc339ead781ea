/*
 * Checks that SanitizerReport(report, helper).inProgram() places captured AddressSanitizer and
 * UndefinedBehaviorSanitizer reports correctly. True means the report counts as the helper's own;
 * false means it points into a library the helper calls. Each data row pairs the raw report bytes
 * with the expected answer, and faultPlaced builds one SanitizerReport per row with the fixed
 * helper path. Across the rows, sanitizer interceptors and C library frames are passed over, and
 * the error's own stack decides rather than an allocation stack. Any report that cannot be placed,
 * down to an empty one, counts as the helper's.
 */
#include "SanitizerReport.h"

#include <QtTest>

// Where the sanitizer report of the Access helper places the fault: in the helper's
// own code, or in libmdb or another library it calls. The reports are those the
// sanitizers wrote for the helper of the fuzz build (the build folder's path
// shortened), on damaged files and with faults planted in the helper.
class tst_SanitizerReport : public QObject {
    Q_OBJECT
private slots:
    // Fills the report/inHelper table; each row's name says where the first frame that decides the
    // answer lies.
    void faultPlaced_data();
    void faultPlaced();
};

namespace {
// The helper's executable path as the frames show it. Each symbolized frame ends in two braced
// fields, the module and then the source file, with <null> where one is unknown. Helper frames
// carry this path as their module, while library frames carry paths such as libmdb.so.3 or
// libc.so.6.
const QString helper = QStringLiteral("/src/build-fuzz/corvena-mdb");
}

void tst_SanitizerReport::faultPlaced_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("inHelper");

    // The top four frames are in libmdb.so.3 and the helper's main comes only at frame 4, so the
    // report is expected to point away from the helper even though main is on the stack.
    QTest::newRow("libmdb reads address 0 in a damaged catalogue") << QByteArray(R"(AddressSanitizer:DEADLYSIGNAL
=================================================================
==14892==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000 (pc 0x7fc478c68673 bp 0x000000000000 sp 0x7ffcd8300b60 T0)
==14892==The signal is caused by a READ memory access.
==14892==Hint: address points to the zero page.
    #0 0x7fc478c68673 in mdb_map_find_next (/lib/x86_64-linux-gnu/libmdb.so.3+0x10673) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #1 0x7fc478c6010f in mdb_read_next_dpg (/lib/x86_64-linux-gnu/libmdb.so.3+0x810f) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #2 0x7fc478c61741 in mdb_fetch_row (/lib/x86_64-linux-gnu/libmdb.so.3+0x9741) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #3 0x7fc478c5defc in mdb_read_catalog (/lib/x86_64-linux-gnu/libmdb.so.3+0x5efc) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #4 0x55a936450f0d in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:153:10 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
    #5 0x7fc478645249 in __libc_start_call_main csu/../sysdeps/nptl/libc_start_call_main.h:58:16 {/lib/x86_64-linux-gnu/libc.so.6} {csu/../sysdeps/nptl/libc_start_call_main.h}
    #6 0x7fc478645304 in __libc_start_main csu/../csu/libc-start.c:360:3 {/lib/x86_64-linux-gnu/libc.so.6} {csu/../csu/libc-start.c}
    #7 0x55a936390580 in _start (/src/build-fuzz/corvena-mdb+0x2a580) (BuildId: b3dbff64f0ff10a7e15635340e55c7c578ace58d) {/src/build-fuzz/corvena-mdb} {<null>}

AddressSanitizer can not provide additional info.
SUMMARY: AddressSanitizer: SEGV (/lib/x86_64-linux-gnu/libmdb.so.3+0x10673) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4) in mdb_map_find_next
==14892==ABORTING
)") << false;

    // Frames 0 and 1, vsnprintf and __interceptor_snprintf, have the helper as their module, yet
    // the expected false shows they are passed over and mdb_read_row in libmdb decides. The second
    // stack, under 'allocated by thread T0 here', begins in the helper's operator new. The
    // expectation therefore also requires that only the error's own stack is weighed.
    QTest::newRow("libmdb writes past a buffer through the sanitizer's snprintf") << QByteArray(R"(=================================================================
==25351==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000001152 at pc 0x55737022353d bp 0x7ffe08245090 sp 0x7ffe08244830
WRITE of size 6 at 0x602000001152 thread T0
    #0 0x55737022353c in vsnprintf (/src/build-fuzz/corvena-mdb+0x4e53c) {/src/build-fuzz/corvena-mdb} {<null>}
    #1 0x557370224b10 in __interceptor_snprintf (/src/build-fuzz/corvena-mdb+0x4fb10) {/src/build-fuzz/corvena-mdb} {<null>}
    #2 0x7eff7b24a372 in mdb_read_row (/lib/x86_64-linux-gnu/libmdb.so.3+0x9372) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #3 0x7eff7b24a66b in mdb_fetch_row (/lib/x86_64-linux-gnu/libmdb.so.3+0x966b) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #4 0x5573702c607d in (anonymous namespace)::sendRows(MdbHandle*, S_MdbTableDef*) /src/build-fuzz/imports/../../imports/mdb/main.cpp:113:12 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
    #5 0x5573702c2b65 in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:190:61 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}

0x602000001152 is located 0 bytes to the right of 2-byte region [0x602000001150,0x602000001152)
allocated by thread T0 here:
    #0 0x5573702bf1ad in operator new(unsigned long) (/src/build-fuzz/corvena-mdb+0xea1ad) {/src/build-fuzz/corvena-mdb} {<null>}
    #1 0x5573702cbcbb in std::vector<char, std::allocator<char> >::_M_default_append(unsigned long) /usr/include/c++/12/bits/vector.tcc:650:34 {/src/build-fuzz/corvena-mdb} {/usr/include/c++/12/bits/vector.tcc}
    #2 0x5573702c5e28 in (anonymous namespace)::sendRows(MdbHandle*, S_MdbTableDef*) /src/build-fuzz/imports/../../imports/mdb/main.cpp:107:18 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}

SUMMARY: AddressSanitizer: heap-buffer-overflow (/src/build-fuzz/corvena-mdb+0x4e53c) in vsnprintf
)") << false;

    // Frame 0 is in libc.so.6 and frame 1 is an interceptor in the helper's module; both are
    // passed over, leaving mdb_read_row in libmdb.so.3 as the first frame that counts.
    QTest::newRow("libmdb's copy faults inside the C library") << QByteArray(R"(AddressSanitizer:DEADLYSIGNAL
==22850==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f0bb838b838 bp 0x7ffeb3fdf590 sp 0x7ffeb3fded58 T0)
    #0 0x7f0bb838b838 in __memcpy_avx512_unaligned_erms string/../sysdeps/x86_64/multiarch/memmove-vec-unaligned-erms.S:297 {/lib/x86_64-linux-gnu/libc.so.6} {string/../sysdeps/x86_64/multiarch/memmove-vec-unaligned-erms.S}
    #1 0x55b88a63b7f1 in __interceptor_memcpy (/src/build-fuzz/corvena-mdb+0xae7f1) {/src/build-fuzz/corvena-mdb} {<null>}
    #2 0x7eff7b24a372 in mdb_read_row (/lib/x86_64-linux-gnu/libmdb.so.3+0x9372) {/lib/x86_64-linux-gnu/libmdb.so.3} {<null>}
    #3 0x5573702c607d in (anonymous namespace)::sendRows(MdbHandle*, S_MdbTableDef*) /src/build-fuzz/imports/../../imports/mdb/main.cpp:113:12 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
)") << false;

    // An UndefinedBehaviorSanitizer report with no ==pid==ERROR line, only a runtime error line
    // and a stack whose frame 0 is main in the helper, so it is expected to be the helper's.
    QTest::newRow("the helper loads through a null pointer") << QByteArray(R"(../../imports/mdb/main.cpp:154:76: runtime error: load of null pointer of type 'int'
    #0 0x55d150a4e43b in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:154:76 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
    #1 0x7fbd13845249 in __libc_start_call_main csu/../sysdeps/nptl/libc_start_call_main.h:58:16 {/lib/x86_64-linux-gnu/libc.so.6} {csu/../sysdeps/nptl/libc_start_call_main.h}
    #2 0x55d15098c590 in _start (/src/build-fuzz/corvena-mdb+0x2c590) {/src/build-fuzz/corvena-mdb} {<null>}

SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior ../../imports/mdb/main.cpp:154:76 in
)") << true;

    // __asan_memcpy sits in the helper's module as an interceptor; the frame that places the
    // report is main at frame 1, also in the helper.
    QTest::newRow("the helper writes past a buffer through the sanitizer's memcpy") << QByteArray(R"(=================================================================
==15630==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000038 at pc 0x5636b739a7ba bp 0x7fff44820450 sp 0x7fff4481fc20
WRITE of size 14 at 0x602000000038 thread T0
    #0 0x5636b739a7b9 in __asan_memcpy (/src/build-fuzz/corvena-mdb+0xae7b9) {/src/build-fuzz/corvena-mdb} {<null>}
    #1 0x5636b73d91e7 in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:155:57 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
    #2 0x7fd988245249 in __libc_start_call_main csu/../sysdeps/nptl/libc_start_call_main.h:58:16 {/lib/x86_64-linux-gnu/libc.so.6} {csu/../sysdeps/nptl/libc_start_call_main.h}
)") << true;

    // Same kinds of first two frames as the libmdb copy row, libc and then an interceptor, but the
    // caller at frame 2 is the helper's main. That one frame is what flips the expected answer to
    // true.
    QTest::newRow("the helper's copy faults inside the C library") << QByteArray(R"(AddressSanitizer:DEADLYSIGNAL
==22850==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f0bb838b838 bp 0x7ffeb3fdf590 sp 0x7ffeb3fded58 T0)
==22850==The signal is caused by a WRITE memory access.
    #0 0x7f0bb838b838 in __memcpy_avx512_unaligned_erms string/../sysdeps/x86_64/multiarch/memmove-vec-unaligned-erms.S:297 {/lib/x86_64-linux-gnu/libc.so.6} {string/../sysdeps/x86_64/multiarch/memmove-vec-unaligned-erms.S}
    #1 0x55b88a63b7f1 in __asan_memcpy (/src/build-fuzz/corvena-mdb+0xae7f1) {/src/build-fuzz/corvena-mdb} {<null>}
    #2 0x55b88a67a839 in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:162:102 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
)") << true;

    // operator new and the std::vector and allocator frames have the helper as their module
    // although their sources are system headers under /usr/include. With main next, the report
    // counts as the helper's.
    QTest::newRow("the helper asks for more memory than there is") << QByteArray(R"(=================================================================
==15767==ERROR: AddressSanitizer: requested allocation size 0x7fffffffffffffff (0x8000000000001000 after adjustments for alignment, red zones etc.) exceeds maximum supported size of 0x10000000000 (thread T0)
    #0 0x55a8298241ad in operator new(unsigned long) (/src/build-fuzz/corvena-mdb+0xea1ad) {/src/build-fuzz/corvena-mdb} {<null>}
    #1 0x55a82982dadc in std::__new_allocator<char>::allocate(unsigned long, void const*) /usr/include/c++/12/bits/new_allocator.h:137:27 {/src/build-fuzz/corvena-mdb} {/usr/include/c++/12/bits/new_allocator.h}
    #2 0x55a82982936d in std::vector<char, std::allocator<char> >::vector(unsigned long, std::allocator<char> const&) /usr/include/c++/12/bits/stl_vector.h:552:9 {/src/build-fuzz/corvena-mdb} {/usr/include/c++/12/bits/stl_vector.h}
    #3 0x55a829827434 in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:158:50 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
)") << true;

    // What cannot be placed is shown rather than passed over.
    QTest::newRow("frames that name no module") << QByteArray(R"(==14824==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000 (pc 0x7f9d79e78673 bp 0x000000000000 sp 0x7ffdf521a180 T0)
    #0 0x7f9d79e78673 in mdb_map_find_next (/lib/x86_64-linux-gnu/libmdb.so.3+0x10673) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4)
    #1 0x7f9d79e7010f in mdb_read_next_dpg (/lib/x86_64-linux-gnu/libmdb.so.3+0x810f) (BuildId: 9547e3627679baf9a77b67f85539993d06ee65e4)
    #2 0x556174babf0d in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:153:10
)") << true;
    // Frame 0 has only an address, '<unknown module>' and <null> fields. Whether it is passed over
    // or left unplaced, the expected answer is true, and frame 1 is main in the helper.
    QTest::newRow("a frame in memory of no module") << QByteArray(R"(==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000001234 (pc 0x000000001234 bp 0x7fffac645ae0 sp 0x7fffac645220 T0)
    #0 0x1234  (<unknown module>) {<null>} {<null>}
    #1 0x56487fe02683 in main /src/build-fuzz/imports/../../imports/mdb/main.cpp:160:109 {/src/build-fuzz/corvena-mdb} {/src/build-fuzz/imports/../../imports/mdb/main.cpp}
)") << true;
    // An error line with no frames at all.
    QTest::newRow("no stack") << QByteArray(R"(==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000
AddressSanitizer can not provide additional info.
)") << true;
    // A default QByteArray, with no header and no frames; it is still expected to count as the
    // helper's.
    QTest::newRow("empty") << QByteArray() << true;
}

// Data-driven: QtTest runs this once for each row of faultPlaced_data, with both values fetched by
// column name.
void tst_SanitizerReport::faultPlaced()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, inHelper);
    // A new SanitizerReport is built for every row with the same helper path, so no state carries
    // between rows.
    QCOMPARE(SanitizerReport(report, helper).inProgram(), inHelper);
}

// QTEST_GUILESS_MAIN gives a QCoreApplication main, since nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_SanitizerReport)
#include "tst_SanitizerReport.moc"
