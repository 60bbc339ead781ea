#pragma once
#include <sys/fsuid.h>
#include <sys/types.h>

// Checks the file system as another user does, for this thread and the object's
// lifetime (root passes every permission check). applied() is false when the
// process may not switch, that is when it does not run as root: its own user's
// permissions hold then.
class AsUser {
public:
    explicit AsUser(uid_t uid)
    {
        setfsgid(uid);
        setfsuid(uid);
        m_applied = setfsuid(uid) == int(uid);
    }
    ~AsUser()
    {
        setfsuid(0);
        setfsgid(0);
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool applied() const { return m_applied; }

private:
    bool m_applied = false;
};
