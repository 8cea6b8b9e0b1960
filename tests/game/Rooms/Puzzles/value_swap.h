#pragma once

// Hands a room another value for one key of one section, as if its settings file held it: the
// reader tells it as it would tell the file's value. One at a time; it listens while it lives.

#include <string>
#include <utility>

#include "cValueProbe.h"

namespace roomtest {

class ValueSwap final : public cValueProbe {
public:
    ValueSwap(std::string section, std::string key, std::string value)
        : m_section(std::move(section)), m_key(std::move(key)), m_value(std::move(value)) {
        SetValueProbe(this);
    }
    ~ValueSwap() { SetValueProbe(nullptr); }
    ValueSwap(const ValueSwap&) = delete;
    ValueSwap& operator=(const ValueSwap&) = delete;

    void OnRead(const ValueRead& /*read*/) override {}
    const std::string* Replace(const ValueRead& read) override {
        return read.section == m_section && read.key == m_key ? &m_value : nullptr;
    }

private:
    std::string m_section;
    std::string m_key;
    std::string m_value;
};

}  // namespace roomtest
