#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The mail-exchanger lookup of direct delivery: one MX query over UDP to the first DNS
// server of the machine, for each recipient. It runs inside the sending step without
// yielding to the event loop; a receive time-out bounds the wait.
//
// Failures are thrown as Failure with number 20000 and source "MXQuery"; the sending
// step goes on after one and reads BestMxHost, which is then empty unless a reply was
// cut short after a record had been read.
namespace bMXQuery {

struct MxRecord {
    QString Host;
    quint16 Preference = 0;  // lower is preferred
};

inline constexpr int FailureNumber = 20000;
inline constexpr int ReceiveTimeoutMs = 5000;

// The DNS settings of the machine, read by LoadDnsServers at the first lookup that finds
// a server and kept for the rest of the run.
extern QStringList DnsServers;  // only the first entry is queried
extern qint32 DnsServerCount;   // 0: not read yet, or no server found
extern QString LocalDomain;     // queried when MXQuery is given an empty domain
extern QString LocalBaseDomain; // the last two labels of the domain: decides the parent retry

// The last lookup, overwritten by the next one.
extern QString QueriedDomain;
extern QString BestMxHost;          // preferred exchanger of the last answer; empty when none
extern QList<MxRecord> MxRecords;   // ascending by preference, equal ones in reply order
extern qint32 MxRecordCount;

// Looks up the preferred mail exchanger of a domain (empty: LocalDomain). Returns it, or
// the empty text when the answer names none. Sets BestMxHost, MxRecords, MxRecordCount
// and QueriedDomain; reads the DNS settings at first use. Throws Failure.
QString MXQuery(const QString& domain);

// Reads the answer records of a reply whose question starts at position, keeps the MX
// records with a valid exchange host name, sorts them and returns BestMxHost. Throws
// Failure when the reply is malformed; the records read before stay set.
QString ParseMxAnswers(const QByteArray& reply, int position, quint16 answerCount);

// Appends the name at position to name (labels joined by ".") and moves position past
// it. Throws Failure for a name that runs past the reply, a compression pointer that
// does not point backwards, a reserved label type or a name over 255 bytes.
void ReadDnsName(const QByteArray& reply, int& position, QString& name);

// The domain as length-prefixed labels, without the closing zero byte.
QByteArray EncodeDnsName(const QString& domain);

// Sorts MxRecords ascending by Preference, keeping the reply order of equal ones.
void SortMxRecords();

// The address of an IP address text or, failing that, the first address of a host
// name from the system resolver; a null address when neither works.
QHostAddress ResolveHostAddress(const QString& host);

// Fills DnsServers, DnsServerCount, LocalDomain and LocalBaseDomain from the resolver
// configuration (ResolverConfig); they are set only when a server was found. Without a
// domain, the domain is taken from the reverse lookup of the first server.
void LoadDnsServers();

// The host name that the system resolver gives for an IP address text; empty when none.
QString ReverseLookup(const QString& address);
}
