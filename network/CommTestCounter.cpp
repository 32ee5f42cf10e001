// CommTestCounter: the test-command count of the serial master link.
#include "network/CommTestCounter.h"

#include "network/cCommandLine.h"
#include "platform/GeneralHelper.h"

void CommTestCounter::TestCommandReceived() {
    if (!m_shown) {
        m_shown = true;
        m_countText = "0";
    }
    // The label holds at most a five-digit count; it stops at the largest one.
    const int32_t count = cCommandLine::Number(m_countText).value_or(0);
    m_countText = GeneralHelper::LongToText(count < 32767 ? count + 1 : count);
    if (Changed) {
        Changed();
    }
}

void CommTestCounter::Close() {
    m_shown = false;
    m_countText = "0";
    if (Changed) {
        Changed();
    }
}
