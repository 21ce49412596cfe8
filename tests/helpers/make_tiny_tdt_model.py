#!/usr/bin/python3
"""Writes a tiny random-weight NeMo TDT transducer in the layout the on-device recognizer loads
(encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx, tokens.txt). Its transcripts are noise:
it exists to drive the real recognizer library through load, decode, cancellation and failure.

  make_tiny_tdt_model.py OUT_DIR [--inconsistent]

--inconsistent writes a tokens.txt one entry short of the model's vocabulary, the kind of folder
the recognizer library answers by ending the process.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

FEAT_DIM = 128
ENC_DIM = 16
PRED_HIDDEN = 8
PRED_LAYERS = 1
VOCAB = 12          # tokens including the blank, which is last
DURATIONS = 5       # TDT duration classes 0..4
SUBSAMPLING = 8
OPSET = 13


def save(graph, path, metadata):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 7
    for key, value in metadata.items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = str(value)
    onnx.checker.check_model(model)
    onnx.save(model, path)


def encoder(rng, path):
    x = helper.make_tensor_value_info("audio_signal", TensorProto.FLOAT, ["N", FEAT_DIM, "T"])
    length = helper.make_tensor_value_info("length", TensorProto.INT64, ["N"])
    out = helper.make_tensor_value_info("outputs", TensorProto.FLOAT, ["N", ENC_DIM, "T2"])
    out_len = helper.make_tensor_value_info("encoded_lengths", TensorProto.INT64, ["N"])
    weight = numpy_helper.from_array(rng.standard_normal((FEAT_DIM, ENC_DIM)).astype(np.float32) * 0.1, "w")
    consts = [
        numpy_helper.from_array(np.array([0], dtype=np.int64), "starts"),
        numpy_helper.from_array(np.array([2**62], dtype=np.int64), "ends"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "axes"),
        numpy_helper.from_array(np.array([SUBSAMPLING], dtype=np.int64), "steps"),
        numpy_helper.from_array(np.array(SUBSAMPLING - 1, dtype=np.int64), "round_up"),
        numpy_helper.from_array(np.array(SUBSAMPLING, dtype=np.int64), "factor"),
    ]
    nodes = [
        helper.make_node("Transpose", ["audio_signal"], ["ntc"], perm=[0, 2, 1]),
        helper.make_node("Slice", ["ntc", "starts", "ends", "axes", "steps"], ["sub"]),
        helper.make_node("MatMul", ["sub", "w"], ["proj"]),
        helper.make_node("Tanh", ["proj"], ["act"]),
        helper.make_node("Transpose", ["act"], ["outputs"], perm=[0, 2, 1]),
        helper.make_node("Add", ["length", "round_up"], ["padded"]),
        helper.make_node("Div", ["padded", "factor"], ["encoded_lengths"]),
    ]
    graph = helper.make_graph(nodes, "encoder", [x, length], [out, out_len], [weight] + consts)
    save(graph, path, {
        "vocab_size": VOCAB - 1,
        "subsampling_factor": SUBSAMPLING,
        "normalize_type": "per_feature",
        "pred_rnn_layers": PRED_LAYERS,
        "pred_hidden": PRED_HIDDEN,
        "feat_dim": FEAT_DIM,
        "url": "https://example.invalid/tiny-parakeet-tdt",
        "model_type": "EncDecRNNTBPEModel",
        "version": "1",
    })


def decoder(rng, path):
    targets = helper.make_tensor_value_info("targets", TensorProto.INT32, ["N", 1])
    target_length = helper.make_tensor_value_info("target_length", TensorProto.INT32, ["N"])
    h = helper.make_tensor_value_info("states.1", TensorProto.FLOAT, [PRED_LAYERS, "N", PRED_HIDDEN])
    c = helper.make_tensor_value_info("onnx::Slice_3", TensorProto.FLOAT, [PRED_LAYERS, "N", PRED_HIDDEN])
    out = helper.make_tensor_value_info("outputs", TensorProto.FLOAT, ["N", PRED_HIDDEN, 1])
    out_len = helper.make_tensor_value_info("prednet_lengths", TensorProto.INT32, ["N"])
    h2 = helper.make_tensor_value_info("states", TensorProto.FLOAT, [PRED_LAYERS, "N", PRED_HIDDEN])
    c2 = helper.make_tensor_value_info("162", TensorProto.FLOAT, [PRED_LAYERS, "N", PRED_HIDDEN])
    embedding = numpy_helper.from_array(rng.standard_normal((VOCAB, PRED_HIDDEN)).astype(np.float32), "embedding")
    nodes = [
        helper.make_node("Gather", ["embedding", "targets"], ["emb"], axis=0),
        helper.make_node("Tanh", ["emb"], ["act"]),
        helper.make_node("Transpose", ["act"], ["outputs"], perm=[0, 2, 1]),
        helper.make_node("Identity", ["target_length"], ["prednet_lengths"]),
        helper.make_node("Identity", ["states.1"], ["states"]),
        helper.make_node("Identity", ["onnx::Slice_3"], ["162"]),
    ]
    graph = helper.make_graph(nodes, "decoder", [targets, target_length, h, c], [out, out_len, h2, c2], [embedding])
    save(graph, path, {})


def joiner(rng, path):
    enc = helper.make_tensor_value_info("encoder_outputs", TensorProto.FLOAT, ["N", ENC_DIM, 1])
    dec = helper.make_tensor_value_info("decoder_outputs", TensorProto.FLOAT, ["N", PRED_HIDDEN, 1])
    logits = helper.make_tensor_value_info("outputs", TensorProto.FLOAT, ["N", 1, 1, VOCAB + DURATIONS])
    we = numpy_helper.from_array(rng.standard_normal((ENC_DIM, VOCAB + DURATIONS)).astype(np.float32), "we")
    wd = numpy_helper.from_array(rng.standard_normal((PRED_HIDDEN, VOCAB + DURATIONS)).astype(np.float32), "wd")
    axes = numpy_helper.from_array(np.array([1], dtype=np.int64), "axes")
    nodes = [
        helper.make_node("Transpose", ["encoder_outputs"], ["e"], perm=[0, 2, 1]),
        helper.make_node("Transpose", ["decoder_outputs"], ["d"], perm=[0, 2, 1]),
        helper.make_node("MatMul", ["e", "we"], ["ep"]),
        helper.make_node("MatMul", ["d", "wd"], ["dp"]),
        helper.make_node("Add", ["ep", "dp"], ["sum"]),
        helper.make_node("Unsqueeze", ["sum", "axes"], ["outputs"]),
    ]
    graph = helper.make_graph(nodes, "joiner", [enc, dec], [logits], [we, wd, axes])
    save(graph, path, {})


def tokens(path, count):
    pieces = ["▁a", "▁b", "▁c", "▁d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"]
    with open(path, "w", encoding="utf-8") as out:
        for index in range(count - 1):
            out.write(f"{pieces[index % len(pieces)]} {index}\n")
        out.write(f"<blk> {count - 1}\n")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    inconsistent = "--inconsistent" in sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(7)
    encoder(rng, os.path.join(folder, "encoder.int8.onnx"))
    decoder(rng, os.path.join(folder, "decoder.int8.onnx"))
    joiner(rng, os.path.join(folder, "joiner.int8.onnx"))
    tokens(os.path.join(folder, "tokens.txt"), VOCAB - 1 if inconsistent else VOCAB)
    return 0


if __name__ == "__main__":
    sys.exit(main())
