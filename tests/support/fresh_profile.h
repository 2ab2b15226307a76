// The application profile in a folder of its own while a FreshProfile lives,
// empty at first: a test starts from no settings, as in a test process of
// its own, whatever the tests before it in the process stored.
#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

class FreshProfile {
public:
    FreshProfile() {
        const char* previous = std::getenv("STAFFWRIGHT_CONFIG_DIR");
        m_previous = previous ? previous : "";
        setenv("STAFFWRIGHT_CONFIG_DIR", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~FreshProfile() { setenv("STAFFWRIGHT_CONFIG_DIR", m_previous.c_str(), 1); }
    FreshProfile(const FreshProfile&) = delete;
    FreshProfile& operator=(const FreshProfile&) = delete;

private:
    QTemporaryDir m_dir;
    std::string m_previous;
};
