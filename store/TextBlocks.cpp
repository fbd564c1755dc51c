#include "store/TextBlocks.h"

#include <algorithm>

void TextBlocks::startBlock(qsizetype units)
{
    releaseBlock();
    const auto [block, data] = QTypedArrayData<char16_t>::allocate(std::max(units, BlockUnits));
    if (!block) {
        qBadAlloc();
    }
    m_block = block;
    m_free = data;
    m_end = data + block->allocatedCapacity();
}

void TextBlocks::releaseBlock()
{
    if (m_block && !m_block->deref()) {
        QTypedArrayData<char16_t>::deallocate(m_block);
    }
    m_block = nullptr;
    m_free = m_end = nullptr;
}
