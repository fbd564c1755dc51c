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
    // Every string takes at least two units, a character and its NUL.
    m_heldUses = int(block->allocatedCapacity() / 2);
    block->ref_.fetchAndAddRelaxed(m_heldUses);
}

void TextBlocks::releaseBlock()
{
    // Strings made from the block may be gone already: the uses given back decide.
    if (m_block && m_block->ref_.fetchAndAddOrdered(-(m_heldUses + 1)) == m_heldUses + 1) {
        QTypedArrayData<char16_t>::deallocate(m_block);
    }
    m_block = nullptr;
    m_free = m_end = nullptr;
    m_heldUses = 0;
}
