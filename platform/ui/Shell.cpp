#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
class QtBackend : public Shell::Backend {
public:
    void open(QWidget*, const QString& target) override { QDesktopServices::openUrl(QUrl(target)); }
};

QtBackend g_qt;
Shell::Backend* g_backend = &g_qt;
}

bool Shell::isLink(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

void Shell::open(QWidget* owner, const QString& target)
{
    if (isLink(target))
        g_backend->open(owner, target);
}

void Shell::setBackend(Backend* backend)
{
    g_backend = backend ? backend : &g_qt;
}
