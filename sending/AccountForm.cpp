#include "AccountForm.h"

#include "AccountStore.h"
#include "bFunctions.h"
#include "bVAR.h"

QString AccountForm::stripSeparators(QString text)
{
    return text.remove(u'|');
}

bool AccountForm::isPort(const QString& text, int lowest)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int value = text.toInt();
    return value >= lowest && value <= 65535;
}

QString AccountForm::validationMessage(const Input& input)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString failing;
    if (input.displayName.isEmpty() || !AccountStore::canHold(input.displayName))
        failing += bVAR::accNomeVisual + lineEnd;
    if (!bFunctions::IsValidEmail(input.email))
        failing += bVAR::accEmailCorretta + lineEnd;
    if ((input.useSmtp && input.serverSmtp.isEmpty()) || !AccountStore::canHold(input.serverSmtp))
        failing += bVAR::accServerSMTP + lineEnd;
    const bool serverPortFails = input.useSmtp ? !isPort(stripSeparators(input.serverPort), 1)
                                               : !AccountStore::canHold(input.serverPort);
    if (serverPortFails || !isPort(stripSeparators(input.localPort), 0))
        failing += bVAR::accPort + lineEnd;
    const bool loginMissing =
        input.useSmtp && input.authentication
        && (input.userName.isEmpty() || (input.password.isEmpty() && !input.passwordUnread));
    if (loginMissing || !AccountStore::canHold(input.userName) || !AccountStore::canHold(input.password))
        failing += bVAR::accAutenticazione + lineEnd;
    if (failing.isEmpty())
        return {};
    return bVAR::ImpossibileContinuare + lineEnd + lineEnd + failing;
}
