#!/usr/bin/env python3
"""Writes a tiny random-weight language model as a GGUF v3 file, with the standard library only.

The default shape: llama architecture, 2 layers, 64 dimensions, 2 query heads and 1 key-value head
(a head size of 32, the smallest a quantized key-value cache takes),
feed-forward 128, F32 tensors (about 112k parameters), an SPM tokenizer of the three specials,
"<|im_start|>", "<|im_end|>" (end of generation), the 256 byte tokens and a few word pieces, and a
ChatML chat template. Its output is noise: it exists to drive the real runtime through loading,
streaming, cancellation and prefix reuse.

--shape 0.8b-q8 writes random blocks of a 0.8B-parameter shape with Q8_0 weights for throughput
benchmarks (about 0.9 GB).

usage: make_tiny_gguf_model.py OUTPUT.gguf [--shape tiny|0.8b-q8] [--seed N]
"""

import argparse
import random
import struct
import sys

GGUF_MAGIC = b"GGUF"
GGUF_VERSION = 3
ALIGNMENT = 32

T_UINT32, T_INT32, T_FLOAT32, T_BOOL, T_STRING, T_ARRAY = 4, 5, 6, 7, 8, 9
GGML_F32, GGML_Q8_0 = 0, 8

CHATML_TEMPLATE = (
    "{% for message in messages %}"
    "{{'<|im_start|>' + message['role'] + '\\n' + message['content'] + '<|im_end|>' + '\\n'}}"
    "{% endfor %}"
    "{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}"
)

WORD_PIECES = [
    "\u2581", "\u2581the", "\u2581a", "\u2581is", "\u2581and", "\u2581to", "\u2581of", "\u2581in", "\u2581it",
    "\u2581we", "\u2581you", "\u2581I", "\u2581meeting", "\u2581Friday", "\u2581ten", "\u2581text", "\u2581clean",
    "\u2581system", "\u2581user", "\u2581assistant", "\u2581Ready", "\u2581warm", "\u2581Reply", "\u2581with",
    "\u2581exactly", "\u2581Output", "\u2581plain", "\u2581only", "\u2581SYSTEM", "\u2581RULES",
    "e", "t", "a", "o", "i", "n", "s", "r", "h", "l", "d", "c", "u", "m", ".", ",", ":",
]


def gguf_string(text):
    data = text.encode("utf-8")
    return struct.pack("<Q", len(data)) + data


def kv(key, vtype, value):
    out = gguf_string(key) + struct.pack("<I", vtype)
    if vtype == T_UINT32:
        out += struct.pack("<I", value)
    elif vtype == T_INT32:
        out += struct.pack("<i", value)
    elif vtype == T_FLOAT32:
        out += struct.pack("<f", value)
    elif vtype == T_BOOL:
        out += struct.pack("<?", value)
    elif vtype == T_STRING:
        out += gguf_string(value)
    else:
        raise ValueError(vtype)
    return out


def kv_array(key, item_type, items):
    out = gguf_string(key) + struct.pack("<I", T_ARRAY) + struct.pack("<IQ", item_type, len(items))
    for item in items:
        if item_type == T_STRING:
            out += gguf_string(item)
        elif item_type == T_FLOAT32:
            out += struct.pack("<f", item)
        elif item_type == T_INT32:
            out += struct.pack("<i", item)
        else:
            raise ValueError(item_type)
    return out


def vocabulary():
    tokens, scores, types = [], [], []

    def add(text, score, kind):
        tokens.append(text)
        scores.append(score)
        types.append(kind)

    add("<unk>", 0.0, 2)
    add("<s>", 0.0, 3)
    add("</s>", 0.0, 3)
    add("<|im_start|>", 0.0, 3)
    add("<|im_end|>", 0.0, 3)
    for byte in range(256):
        add("<0x%02X>" % byte, 0.0, 6)
    for index, piece in enumerate(WORD_PIECES):
        add(piece, -1.0 - index * 0.01, 1)
    return tokens, scores, types


def f32_tensor(rng, count, scale):
    return struct.pack("<%df" % count, *[rng.uniform(-scale, scale) for _ in range(count)])


def ones_tensor(count):
    return struct.pack("<%df" % count, *([1.0] * count))


def q8_0_tensor(rng, count):
    # Blocks of 32 weights: an f16 scale, then 32 signed bytes. Random bytes are as good as real
    # ones for the arithmetic a benchmark measures.
    blocks = count // 32
    scale = struct.pack("<e", 0.002)
    out = bytearray()
    for _ in range(blocks):
        out += scale
        out += rng.randbytes(32)
    return bytes(out)


def write_model(path, shape, seed):
    rng = random.Random(seed)
    if shape == "tiny":
        n_embd, n_layer, n_head, n_head_kv, n_ff, n_ctx = 64, 2, 2, 1, 128, 4096
    elif shape == "0.8b-q8":
        n_embd, n_layer, n_head, n_head_kv, n_ff, n_ctx = 1024, 24, 8, 2, 3584, 8192
    else:
        raise ValueError(shape)
    head_dim = n_embd // n_head
    tokens, scores, types = vocabulary()
    if shape != "tiny":
        # A real-sized vocabulary matters for the output projection's cost.
        while len(tokens) < 151936:
            tokens.append("\u2581w%d" % len(tokens))
            scores.append(-10.0)
            types.append(1)
    n_vocab = len(tokens)

    metadata = [
        kv("general.architecture", T_STRING, "llama"),
        kv("general.name", T_STRING, "ploxen-tiny" if shape == "tiny" else "ploxen-bench-" + shape),
        kv("general.alignment", T_UINT32, ALIGNMENT),
        kv("llama.context_length", T_UINT32, n_ctx),
        kv("llama.embedding_length", T_UINT32, n_embd),
        kv("llama.block_count", T_UINT32, n_layer),
        kv("llama.feed_forward_length", T_UINT32, n_ff),
        kv("llama.attention.head_count", T_UINT32, n_head),
        kv("llama.attention.head_count_kv", T_UINT32, n_head_kv),
        kv("llama.attention.layer_norm_rms_epsilon", T_FLOAT32, 1e-5),
        kv("llama.rope.dimension_count", T_UINT32, head_dim),
        kv("llama.vocab_size", T_UINT32, n_vocab),
        kv("tokenizer.ggml.model", T_STRING, "llama"),
        kv_array("tokenizer.ggml.tokens", T_STRING, tokens),
        kv_array("tokenizer.ggml.scores", T_FLOAT32, scores),
        kv_array("tokenizer.ggml.token_type", T_INT32, types),
        kv("tokenizer.ggml.unknown_token_id", T_UINT32, 0),
        kv("tokenizer.ggml.bos_token_id", T_UINT32, 1),
        kv("tokenizer.ggml.eos_token_id", T_UINT32, 4),
        kv("tokenizer.ggml.add_bos_token", T_BOOL, False),
        kv("tokenizer.chat_template", T_STRING, CHATML_TEMPLATE),
    ]

    quantized = shape != "tiny"

    def weight(count, scale=0.08):
        if quantized:
            return GGML_Q8_0, q8_0_tensor(rng, count)
        return GGML_F32, f32_tensor(rng, count, scale)

    tensors = []  # (name, dims with the innermost first, type, bytes)
    kind, data = weight(n_embd * n_vocab, 0.5)
    tensors.append(("token_embd.weight", [n_embd, n_vocab], kind, data))
    tensors.append(("output_norm.weight", [n_embd], GGML_F32, ones_tensor(n_embd)))
    kind, data = weight(n_embd * n_vocab, 0.5)
    tensors.append(("output.weight", [n_embd, n_vocab], kind, data))
    for layer in range(n_layer):
        prefix = "blk.%d." % layer
        tensors.append((prefix + "attn_norm.weight", [n_embd], GGML_F32, ones_tensor(n_embd)))
        for name, rows in (("attn_q", n_head * head_dim), ("attn_k", n_head_kv * head_dim), ("attn_v", n_head_kv * head_dim)):
            kind, data = weight(n_embd * rows)
            tensors.append((prefix + name + ".weight", [n_embd, rows], kind, data))
        kind, data = weight(n_head * head_dim * n_embd)
        tensors.append((prefix + "attn_output.weight", [n_head * head_dim, n_embd], kind, data))
        tensors.append((prefix + "ffn_norm.weight", [n_embd], GGML_F32, ones_tensor(n_embd)))
        for name in ("ffn_gate", "ffn_up"):
            kind, data = weight(n_embd * n_ff)
            tensors.append((prefix + name + ".weight", [n_embd, n_ff], kind, data))
        kind, data = weight(n_ff * n_embd)
        tensors.append((prefix + "ffn_down.weight", [n_ff, n_embd], kind, data))

    header = GGUF_MAGIC + struct.pack("<IQQ", GGUF_VERSION, len(tensors), len(metadata))
    infos = b""
    offset = 0
    offsets = []
    for name, dims, kind, data in tensors:
        offsets.append(offset)
        infos += gguf_string(name) + struct.pack("<I", len(dims))
        for dim in dims:
            infos += struct.pack("<Q", dim)
        infos += struct.pack("<IQ", kind, offset)
        offset += len(data)
        offset += (-offset) % ALIGNMENT

    with open(path + ".tmp", "wb") as out:
        head = header + b"".join(metadata) + infos
        out.write(head)
        out.write(b"\0" * ((-len(head)) % ALIGNMENT))
        written = 0
        for (name, dims, kind, data), start in zip(tensors, offsets):
            out.write(b"\0" * (start - written))
            out.write(data)
            written = start + len(data)
    import os
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--shape", default="tiny", choices=["tiny", "0.8b-q8"])
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    write_model(args.output, args.shape, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
