// Room for long columns of floats, taken a block at a time and given back
// to the system a chunk at a time, so that a long animation's held values
// neither copy as they grow nor stay mapped once they are read.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace iqm {

// Blocks of ChannelColumn::kBlock floats, carved from chunks of 1 MiB: a
// size the C libraries commonly map on pages of their own and give back to
// the system when it is freed (glibc above its mmap threshold, the Windows
// heap above 512 KiB).  A chunk is freed once every block carved from it
// has been released.
class BlockPool {
 public:
  static constexpr size_t kBlocksPerChunk = 512;
  struct Block {
    float* values;
    size_t chunk;
  };
  Block NewBlock();
  void Release(const Block& block);

 private:
  struct Chunk {
    std::unique_ptr<float[]> values;
    size_t live = 0;  // blocks carved and not released
  };
  std::vector<Chunk> chunks_;
  size_t carved_ = kBlocksPerChunk;  // from the last chunk
};

// One channel's value in every frame, in blocks from a pool, so that
// growing neither copies it nor leaves room unused beyond the last block.
class ChannelColumn {
 public:
  static constexpr size_t kBlock = 512;
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  void push_back(float value, BlockPool& pool) {
    if (next_ == end_) NewBlock(pool);
    *next_++ = value;
    ++size_;
  }
  float operator[](size_t frame) const { return blocks_[frame / kBlock].values[frame % kBlock]; }
  // The values of frames kBlock x block onwards, as many as there are, at most kBlock.
  const float* Block(size_t block) const { return blocks_[block].values; }
  // Lets go of the values of block `block`, which are not read again.
  void Release(size_t block, BlockPool& pool);
  // Lets go of every value; the column is then empty.
  void Clear(BlockPool& pool);

 private:
  void NewBlock(BlockPool& pool);

  std::vector<BlockPool::Block> blocks_;  // values null once released
  size_t size_ = 0;
  float* next_ = nullptr;  // in the last block
  float* end_ = nullptr;
};

}  // namespace iqm
