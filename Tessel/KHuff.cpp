// Adaptive Huffman codec. The tree's nodes form one list kept in ascending
// order of weight; an internal node names its lighter child, and the heavier
// one is the node right after it in the list. Bit 0 picks the lighter child.
#include "Tessel/KHuff.h"

#include <cstring>
#include <initializer_list>

#include "Tessel/KCodecConfig.h"

namespace {

constexpr u32 kSymbolCount = 258;
constexpr u16 kEnd = 256;
constexpr u16 kEscape = 257;
constexpr u32 kPoolSize = 2 * kSymbolCount - 1;
constexpr u16 kNone = 0xFFFF;
constexpr u16 kList = kPoolSize;  // the list's terminator node
constexpr u32 kCacheBits = 7;
constexpr u32 kCacheSize = 1u << kCacheBits;
// Weights below this have the last node of their run in the list remembered.
constexpr u32 kRunWeights = 4096;

struct Node {
  u16 prev;
  u16 next;
  u16 symbol;  // kNone for internal nodes
  u16 parent;
  u16 child;  // the lighter child; kNone for leaves
  u32 weight;
};

struct CacheEntry {
  u32 generation;
  u32 length;
  u16 value;  // the symbol (length <= 7) or the node reached after 7 bits
};

class Tree {
 public:
  // Returns false for a type with no table.
  bool Build(u32 type);
  u16 Root() const { return m_nodes[kList].prev; }
  u16 Leaf(u32 symbol) const { return m_leaf[symbol]; }
  const Node& At(u16 n) const { return m_nodes[n]; }
  // Adds one to the weights from the node up to the root, keeping the list sorted.
  void Increase(u16 n);
  // Lets byte b into the tree by splitting the lightest leaf; false when the
  // byte is already there or the pool is spent.
  bool AddByte(u16 b);

  u32 m_generation = 0;
  CacheEntry m_cache[kCacheSize];

 private:
  u16 NewNode(u16 symbol, u32 weight);
  void Unlink(u16 n);
  void LinkAfter(u16 n, u16 at);
  void LinkBefore(u16 n, u16 at) { LinkAfter(n, m_nodes[at].prev); }
  // Inserts by weight: at the tail when no lighter than anything so far, else
  // before the first node from start on that is not lighter.
  void InsertSorted(u16 n, u16 start);
  void Swap(u16 a, u16 b);  // a stands before b in the list

  // Recomputes the remembered ends of the runs of equal weight.
  void IndexRuns();

  Node m_nodes[kPoolSize + 1];
  u16 m_leaf[kSymbolCount];
  u16 m_lastOfWeight[kRunWeights];
  u32 m_used = 0;
  u32 m_largest = 0;
};

u16 Tree::NewNode(u16 symbol, u32 weight) {
  u16 n = static_cast<u16>(m_used++);
  m_nodes[n] = Node{kNone, kNone, symbol, kNone, kNone, weight};
  return n;
}

void Tree::Unlink(u16 n) {
  Node& node = m_nodes[n];
  m_nodes[node.prev].next = node.next;
  m_nodes[node.next].prev = node.prev;
}

void Tree::LinkAfter(u16 n, u16 at) {
  u16 after = m_nodes[at].next;
  m_nodes[n].prev = at;
  m_nodes[n].next = after;
  m_nodes[at].next = n;
  m_nodes[after].prev = n;
}

void Tree::InsertSorted(u16 n, u16 start) {
  u32 w = m_nodes[n].weight;
  if (w >= m_largest) {
    LinkBefore(n, kList);
    m_largest = w;
    return;
  }
  u16 at = start;
  while (at != kList && m_nodes[at].weight < w) at = m_nodes[at].next;
  LinkBefore(n, at);
}

bool Tree::Build(u32 type) {
  if (type >= KHUFF_TYPE_COUNT) return false;
  m_used = 0;
  m_largest = 0;
  m_generation = 1;
  std::memset(m_cache, 0, sizeof(m_cache));
  for (u16& l : m_leaf) l = kNone;
  m_nodes[kList].prev = m_nodes[kList].next = kList;

  const u8* weights = kHuffWeights[type];
  for (u16 b = 0; b < 256; ++b) {
    if (!weights[b]) continue;
    u16 n = NewNode(b, weights[b]);
    m_leaf[b] = n;
    InsertSorted(n, m_nodes[kList].next);
  }
  for (u16 s : {kEnd, kEscape}) {
    u16 n = NewNode(s, 1);
    m_leaf[s] = n;
    LinkAfter(n, kList);
  }

  u16 a = m_nodes[kList].next;
  while (true) {
    u16 b = m_nodes[a].next;
    if (b == kList) break;
    u16 p = NewNode(kNone, m_nodes[a].weight + m_nodes[b].weight);
    m_nodes[p].child = a;
    m_nodes[a].parent = m_nodes[b].parent = p;
    InsertSorted(p, m_nodes[b].next);
    a = m_nodes[b].next;
  }
  IndexRuns();
  return true;
}

void Tree::IndexRuns() {
  for (u16& l : m_lastOfWeight) l = kNone;
  for (u16 n = m_nodes[kList].next; n != kList; n = m_nodes[n].next)
    if (m_nodes[n].weight < kRunWeights) m_lastOfWeight[m_nodes[n].weight] = n;
}

void Tree::Swap(u16 a, u16 b) {
  if (m_nodes[a].next == b) {
    Unlink(b);
    LinkBefore(b, a);
  } else {
    u16 ap = m_nodes[a].prev;
    u16 bp = m_nodes[b].prev;
    Unlink(a);
    Unlink(b);
    LinkAfter(b, ap);
    LinkAfter(a, bp);
  }
  u16 pa = m_nodes[a].parent;
  u16 pb = m_nodes[b].parent;
  for (u16 p : {pa, pb}) {
    if (p == kNone) continue;
    if (m_nodes[p].child == a)
      m_nodes[p].child = b;
    else if (m_nodes[p].child == b)
      m_nodes[p].child = a;
    if (pa == pb) break;
  }
  m_nodes[a].parent = pb;
  m_nodes[b].parent = pa;
}

void Tree::Increase(u16 n) {
  for (; n != kNone; n = m_nodes[n].parent) {
    u32 old = m_nodes[n].weight++;
    u32 w = old + 1;
    // The list is sorted, so the nodes after n that are now lighter are the
    // rest of its old run; the last of them trades places with it.
    u16 last = kNone;
    if (old < kRunWeights) {
      last = m_lastOfWeight[old] == n ? kNone : m_lastOfWeight[old];
    } else {
      for (u16 z = m_nodes[n].next; z != kList && m_nodes[z].weight < w; z = m_nodes[z].next) last = z;
    }
    if (last != kNone) {
      Swap(n, last);
      ++m_generation;
    }
    if (old < kRunWeights) {
      u16 p = m_nodes[n].prev;
      m_lastOfWeight[old] = (p != kList && m_nodes[p].weight == old) ? p : kNone;
    }
    if (w < kRunWeights) {
      u16 next = m_nodes[n].next;
      if (next == kList || m_nodes[next].weight != w) m_lastOfWeight[w] = n;
    }
  }
}

bool Tree::AddByte(u16 b) {
  if (m_leaf[b] != kNone || m_used + 2 > kPoolSize) return false;
  u16 lightest = m_nodes[kList].next;
  Node& l = m_nodes[lightest];
  if (l.child != kNone) return false;
  u16 copy = NewNode(l.symbol, l.weight);
  u16 fresh = NewNode(b, 0);
  m_leaf[l.symbol] = copy;
  m_leaf[b] = fresh;
  LinkAfter(copy, kList);
  LinkAfter(fresh, kList);
  m_nodes[copy].parent = m_nodes[fresh].parent = lightest;
  m_nodes[lightest].child = fresh;
  m_nodes[lightest].symbol = kNone;
  m_lastOfWeight[0] = fresh;  // the only node of weight 0
  ++m_generation;
  Increase(fresh);
  return true;
}

// LSB-first bit reader. Bits past the input read as zero when peeked; taking
// one of them is a truncated stream.
class BitReader {
 public:
  BitReader(const u8* p, u32 size) : m_p(p), m_end(p + size) { Fill(); }
  void Fill() {
    while (m_count <= 56 && m_p < m_end) {
      m_buf |= static_cast<u64>(*m_p++) << m_count;
      m_count += 8;
    }
  }
  u32 Peek(u32 n) {
    if (m_count < n) Fill();
    return static_cast<u32>(m_buf & ((1ull << n) - 1));
  }
  bool Skip(u32 n) {
    if (m_count < n) Fill();
    if (m_count < n) return false;
    m_buf >>= n;
    m_count -= n;
    return true;
  }
  bool Take(u32 n, u32* value) {
    *value = Peek(n);
    return Skip(n);
  }

 private:
  const u8* m_p;
  const u8* m_end;
  u64 m_buf = 0;
  u32 m_count = 0;
};

// Decodes one symbol; kNone on a truncated stream.
u16 DecodeSymbol(Tree& tree, BitReader& in) {
  u32 look = in.Peek(kCacheBits);
  CacheEntry& entry = tree.m_cache[look];
  u16 node;
  if (entry.generation == tree.m_generation) {
    if (entry.length <= kCacheBits) return in.Skip(entry.length) ? entry.value : kNone;
    if (!in.Skip(kCacheBits)) return kNone;
    node = entry.value;
  } else {
    node = tree.Root();
  }
  bool cached = entry.generation == tree.m_generation;
  u32 length = cached ? kCacheBits : 0;
  u16 after7 = kNone;
  while (tree.At(node).child != kNone) {
    u32 bit;
    if (!in.Take(1, &bit)) return kNone;
    node = tree.At(node).child;
    if (bit) node = tree.At(node).next;
    if (++length == kCacheBits) after7 = node;
  }
  u16 symbol = tree.At(node).symbol;
  if (!cached) {
    if (length > kCacheBits) {
      entry = CacheEntry{tree.m_generation, length, after7};
    } else {
      u32 code = look & ((1u << length) - 1);
      for (u32 i = code; i < kCacheSize; i += 1u << length)
        tree.m_cache[i] = CacheEntry{tree.m_generation, length, symbol};
    }
  }
  return symbol;
}

class BitWriter {
 public:
  BitWriter(u8* p, u32 room) : m_p(p), m_room(room) {}
  void Put(u32 value, u32 n) {
    m_buf |= static_cast<u64>(value) << m_count;
    m_count += n;
    while (m_count >= 8) Emit();
  }
  void Flush() {
    if (m_count) Emit();
  }
  bool Overflowed() const { return m_overflow; }
  u32 Size() const { return m_size; }

 private:
  void Emit() {
    if (m_size < m_room)
      m_p[m_size++] = static_cast<u8>(m_buf);
    else
      m_overflow = true;
    m_buf >>= 8;
    m_count = m_count >= 8 ? m_count - 8 : 0;
  }
  u8* m_p;
  u32 m_room;
  u32 m_size = 0;
  u64 m_buf = 0;
  u32 m_count = 0;
  bool m_overflow = false;
};

void PutCode(const Tree& tree, BitWriter& out, u16 leaf) {
  u8 bits[kPoolSize];
  u32 n = 0;
  for (u16 node = leaf; tree.At(node).parent != kNone; node = tree.At(node).parent)
    bits[n++] = tree.At(tree.At(node).parent).child != node;
  while (n) {
    u32 chunk = n < 24 ? n : 24;
    u32 value = 0;
    for (u32 i = 0; i < chunk; ++i) value |= static_cast<u32>(bits[n - 1 - i]) << i;
    out.Put(value, chunk);
    n -= chunk;
  }
}

}  // namespace

u32 KHuffDecompress(void* out, u32* outSize, const void* in, u32 inSize) {
  if (!outSize || (!out && *outSize) || (!in && inSize)) return KCODEC_INVALID_ARG;
  u32 room = *outSize;
  *outSize = 0;
  BitReader bits(static_cast<const u8*>(in), inSize);
  u32 type;
  if (!bits.Take(8, &type)) return KCODEC_TRUNCATED;
  Tree tree;
  if (!tree.Build(type)) return KCODEC_BAD_HEADER;

  u8* dst = static_cast<u8*>(out);
  u32 written = 0;
  while (written < room) {
    u16 symbol = DecodeSymbol(tree, bits);
    if (symbol == kNone) return KCODEC_TRUNCATED;
    if (symbol == kEnd) break;
    if (symbol == kEscape) {
      u32 b;
      if (!bits.Take(8, &b)) return KCODEC_TRUNCATED;
      if (!tree.AddByte(static_cast<u16>(b))) return KCODEC_BAD_DATA;
      if (type != KHUFF_TYPE_ADAPTIVE) tree.Increase(tree.Leaf(b));
      symbol = static_cast<u16>(b);
    }
    dst[written++] = static_cast<u8>(symbol);
    if (type == KHUFF_TYPE_ADAPTIVE) tree.Increase(tree.Leaf(symbol));
  }
  *outSize = written;
  return KCODEC_OK;
}

u32 KHuffCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 type) {
  if (!outSize || (!out && *outSize) || (!in && inSize)) return KCODEC_INVALID_ARG;
  Tree tree;
  if (!tree.Build(type)) return KCODEC_INVALID_ARG;
  BitWriter bits(static_cast<u8*>(out), *outSize);
  bits.Put(type, 8);
  const u8* src = static_cast<const u8*>(in);
  for (u32 i = 0; i < inSize && !bits.Overflowed(); ++i) {
    u16 b = src[i];
    if (tree.Leaf(b) == kNone) {
      PutCode(tree, bits, tree.Leaf(kEscape));
      bits.Put(b, 8);
      tree.AddByte(b);
      if (type != KHUFF_TYPE_ADAPTIVE) tree.Increase(tree.Leaf(b));
    } else {
      PutCode(tree, bits, tree.Leaf(b));
    }
    if (type == KHUFF_TYPE_ADAPTIVE) tree.Increase(tree.Leaf(b));
  }
  PutCode(tree, bits, tree.Leaf(kEnd));
  bits.Flush();
  if (bits.Overflowed()) return KCODEC_NO_ROOM;
  *outSize = bits.Size();
  return KCODEC_OK;
}
