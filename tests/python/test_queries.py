"""pelmora.queries(): every count and answer against an exhaustive search in NumPy and against
libspatialindex (Debian's python3-rtree); the query seed decides the arrays; bad arguments raise
the library's messages."""
import inspect

import numpy as np
import pytest

import pelmora

# Dataset keywords: every dimension; coincident boxes (a world too small to keep them apart) and
# zero-size ones (parcel's cuts of a world too small for its boxes, which also touch).
DATASETS = {
    "uniform1d": dict(dimension=1, world=(1000,), high=(20,), variable=True, boxes=600, seed=7),
    "coincident1d": dict(dimension=1, world=(40,), high=(2,), boxes=500, seed=7),
    "zero_size1d": dict(dimension=1, world=(100,), boxes=400, distribution="parcel",
                        allow_zero_size=True, seed=7),
    "uniform2d": dict(dimension=2, world=(700, 500), high=(30, 20), variable=True, boxes=800),
    "gauss2d": dict(dimension=2, world=(1000, 1000), high=(10, 10), distribution="gauss",
                    mean=500, sigma=160, boxes=800, seed=3),
    "coincident2d": dict(dimension=2, world=(12, 12), high=(1, 1), boxes=700, seed=7),
    "zero_size2d": dict(dimension=2, world=(16, 16), boxes=600, distribution="parcel",
                        allow_zero_size=True, seed=7),
    "uniform3d": dict(dimension=3, world=(200, 150, 100), variable=True, boxes=700, seed=7),
    "zero_size3d": dict(dimension=3, world=(8, 8, 8), boxes=600, distribution="parcel",
                        allow_zero_size=True, seed=7),
}

# Workload keywords for each dataset: calibrated levels (data or uniform centres) or windows.
WORKLOADS = {
    "uniform1d": dict(selectivity=[0.005, 0.05, 0.5], k=[1, 7]),
    "coincident1d": dict(selectivity=[0.1, 0.4], tolerance=0.2, k=[3, 60]),
    "zero_size1d": dict(selectivity=[0.01, 0.1], k=5, query_centres="uniform"),
    "uniform2d": dict(query_area=[0.001, 0.1, 1.0], query_aspect=2.5, k=[1, 10]),
    "gauss2d": dict(selectivity=[0.01, 0.05], k=[4], query_centres="uniform"),
    "coincident2d": dict(selectivity=[0.01, 0.3], k=[2, 100]),
    "zero_size2d": dict(selectivity=0.1, k=[8]),
    "uniform3d": dict(query_area=0.05, query_aspect=0.5, k=[1, 12], query_centres="uniform"),
    "zero_size3d": dict(selectivity=[0.01, 0.2], k=[6]),
}


def brute_range(boxes, query, d):
    """The numbers (from 1) of the boxes that intersect query, closed boxes, ascending."""
    hit = np.all((query[:d] <= boxes[:, d:]) & (boxes[:, :d] <= query[d:]), axis=1)
    return np.nonzero(hit)[0].astype(np.int32) + 1


def squared_distances(boxes, point, d):
    low, high = boxes[:, :d].astype(np.int64), boxes[:, d:].astype(np.int64)
    p = np.asarray(point, dtype=np.int64)
    gap = np.maximum(np.maximum(low - p, p - high), 0)
    return (gap * gap).sum(axis=1)


def brute_knn(boxes, point, k, d):
    """The k nearest box numbers by (squared distance, number), and their distances."""
    distances = squared_distances(boxes, point, d)
    order = np.lexsort((np.arange(len(boxes)), distances))[:k]
    return order.astype(np.int32) + 1, distances[order]


@pytest.mark.parametrize("name", DATASETS)
def test_counts_and_answers_are_the_exhaustive_searchs(name):
    keywords, workload = DATASETS[name], WORKLOADS[name]
    d = keywords["dimension"]
    boxes = pelmora.generate(**keywords)
    result = pelmora.queries(**keywords, **workload, range_queries=30, knn_queries=20,
                             query_seed=11)
    areas = np.atleast_1d(workload.get("query_area", []))
    levels = areas if len(areas) else np.atleast_1d(workload["selectivity"])
    assert result["boxes"].shape == (30 * len(levels), 2 * d)
    assert result["boxes"].dtype == np.int32 and result["counts"].dtype == np.int64
    np.testing.assert_array_equal(result["levels"], np.repeat(levels, 30))
    world = np.array(keywords["world"][:d])
    assert (result["boxes"][:, :d] >= 0).all() and (result["boxes"][:, d:] <= world).all()
    assert (result["boxes"][:, :d] <= result["boxes"][:, d:]).all()

    offsets = result["range_offsets"]
    assert offsets[0] == 0 and offsets[-1] == len(result["range_ids"])
    for i, query in enumerate(result["boxes"]):
        expected = brute_range(boxes, query, d)
        assert result["counts"][i] == len(expected), f"range query {i + 1}"
        np.testing.assert_array_equal(result["range_ids"][offsets[i]:offsets[i + 1]], expected,
                                      err_msg=f"range query {i + 1}")
    if not len(areas):
        target = result["levels"] * len(boxes)
        band = np.maximum(workload.get("tolerance", 0.01) * target, 1.0)
        assert (np.abs(result["counts"] - target) <= band).all()

    ks = np.repeat(np.atleast_1d(workload["k"]), 20)
    np.testing.assert_array_equal(result["k"], ks)
    assert result["points"].shape == (len(ks), d) and result["points"].dtype == np.int32
    offsets = result["knn_offsets"]
    for i, (point, k) in enumerate(zip(result["points"], result["k"])):
        ids, distances = brute_knn(boxes, point, k, d)
        np.testing.assert_array_equal(result["knn_ids"][offsets[i]:offsets[i + 1]], ids,
                                      err_msg=f"kNN query {i + 1}")
        np.testing.assert_array_equal(result["knn_distances"][offsets[i]:offsets[i + 1]],
                                      distances, err_msg=f"kNN query {i + 1}")


def test_the_datasets_hold_what_they_are_named_for():
    for name, keywords in DATASETS.items():
        boxes = pelmora.generate(**keywords)
        d = keywords["dimension"]
        if name.startswith("zero_size"):
            assert (boxes[:, :d] == boxes[:, d:]).any(axis=1).sum() >= len(boxes) // 10, name
        if name.startswith("coincident"):
            assert len(np.unique(boxes, axis=0)) <= len(boxes) // 2, name


def test_the_query_seed_decides_the_arrays():
    keywords = dict(dimension=2, world=(500, 500), high=(10, 10), variable=True, boxes=1000,
                    range_queries=20, selectivity=[0.01, 0.1], knn_queries=20, k=[1, 3])
    first = pelmora.queries(**keywords, query_seed=5)
    second = pelmora.queries(**keywords, query_seed=5)
    assert first.keys() == second.keys()
    for key in first:
        np.testing.assert_array_equal(first[key], second[key], err_msg=key)
    other = pelmora.queries(**keywords, query_seed=6)
    assert not np.array_equal(other["boxes"], first["boxes"])
    assert not np.array_equal(other["points"], first["points"])


def test_without_answers_the_queries_are_the_same():
    keywords = dict(dimension=3, boxes=500, range_queries=10, selectivity=0.05, knn_queries=10)
    full = pelmora.queries(**keywords)
    bare = pelmora.queries(**keywords, answers=False)
    assert set(bare) == {"boxes", "levels", "counts", "points", "k", "redrawn"}
    for key in bare:
        np.testing.assert_array_equal(bare[key], full[key], err_msg=key)


def test_coincident_boxes_make_centres_be_drawn_again():
    result = pelmora.queries(dimension=2, world=(12, 12), high=(1, 1), boxes=700,
                             range_queries=30, selectivity=0.05, tolerance=0)
    assert result["redrawn"] > 0
    assert (np.abs(result["counts"] - 35) <= 1).all()


@pytest.mark.parametrize("dimension", [1, 2, 3])
def test_answers_agree_with_libspatialindex(dimension):
    """Range answers are rtree's ids; kNN distances are those of rtree's nearest boxes (rtree
    may order ties otherwise, and returns every box tied at the k-th distance)."""
    from rtree import index as rtree_index
    # Sparse enough that a query can hold as few as 3 boxes (the lowest level's target).
    world = {1: (60000,), 2: (2000, 1500), 3: (2000, 1500, 900)}[dimension]
    keywords = dict(dimension=dimension, world=world, high=(40, 30, 20)[:dimension],
                    variable=True, boxes=3000, seed=21)
    boxes = pelmora.generate(**keywords)
    result = pelmora.queries(**keywords, range_queries=100, selectivity=[0.001, 0.01, 0.05],
                             knn_queries=100, k=[1, 5, 25], query_centres="uniform",
                             query_seed=4)
    # rtree takes two dimensions at least: intervals lie on y = 0.
    tree_d = max(dimension, 2)

    def corners(row):
        low, high = list(row[:dimension]), list(row[dimension:])
        pad = [0] * (tree_d - dimension)
        return [float(v) for v in low + pad + high + pad]

    tree = rtree_index.Index(properties=rtree_index.Property(dimension=tree_d))
    for number, row in enumerate(boxes, 1):
        tree.insert(number, corners(row))

    offsets = result["range_offsets"]
    assert len(result["boxes"]) == 300
    for i, query in enumerate(result["boxes"]):
        found = np.sort(np.fromiter(tree.intersection(corners(query)), dtype=np.int64))
        np.testing.assert_array_equal(result["range_ids"][offsets[i]:offsets[i + 1]], found,
                                      err_msg=f"range query {i + 1}")
        assert result["counts"][i] == len(found)

    offsets = result["knn_offsets"]
    assert len(result["points"]) == 300
    for i, (point, k) in enumerate(zip(result["points"], result["k"])):
        where = [float(v) for v in point] + [0.0] * (tree_d - dimension)
        near = np.fromiter(tree.nearest(where + where, int(k)), dtype=np.int64)
        theirs = np.sort(squared_distances(boxes[near - 1], point, dimension))[:k]
        np.testing.assert_array_equal(result["knn_distances"][offsets[i]:offsets[i + 1]], theirs,
                                      err_msg=f"kNN query {i + 1}")
        ours = result["knn_ids"][offsets[i]:offsets[i + 1]]
        np.testing.assert_array_equal(squared_distances(boxes[ours - 1], point, dimension),
                                      result["knn_distances"][offsets[i]:offsets[i + 1]])


@pytest.mark.parametrize("keywords,message", [
    (dict(range_queries=5, selectivity=[0.1, 0]),
     "--selectivity: expected fractions greater than 0 and at most 1, got '0'"),
    (dict(range_queries=5, selectivity=1.5),
     "--selectivity: expected fractions greater than 0 and at most 1, got '1.5'"),
    (dict(range_queries=5, selectivity=0.001),
     r"--selectivity: 0.001 of 200 boxes targets fewer than one box \(0.2\)"),
    (dict(range_queries=5, selectivity=[]),
     "--selectivity: expected at least one selectivity, got none"),
    (dict(tolerance=1.5), "--tolerance: expected a fraction from 0 to 1, got '1.5'"),
    (dict(tolerance=float("nan")), "--tolerance: expected a fraction from 0 to 1, got 'nan'"),
    (dict(query_area=[0.5, 0]),
     "--query-area: expected fractions greater than 0 and at most 1, got '0'"),
    (dict(query_aspect=5000), "--query-aspect: expected a number from 0.001 to 1000, got '5000'"),
    (dict(query_centres="middle"), "--query-centres: expected data or uniform, got 'middle'"),
    (dict(knn_queries=5, k=[3, 201]),
     "--k: expected whole numbers from 1 to 200, the number of boxes, got '201'"),
    (dict(knn_queries=5, k=0),
     "--k: expected whole numbers from 1 to 200, the number of boxes, got '0'"),
    (dict(knn_queries=-1), "--knn-queries: expected a whole number from 0 to 10000000, got '-1'"),
    (dict(range_queries=10**7 + 1),
     "--range-queries: expected a whole number from 0 to 10000000, got '10000001'"),
    (dict(query_seed=0), "--query-seed: expected a whole number from 1 to 65535, got '0'"),
    (dict(boxes=0, query_seed=0),
     "--boxes: expected a whole number from 1 to 2147483647, got '0'"),
    # Four places for 1000 boxes: counts move by about 250, past a band of 100 +- 1.
    (dict(dimension=2, world=(3, 3), high=(1, 1), boxes=1000, range_queries=1, selectivity=0.1,
          tolerance=0),
     r"range query 1 \(selectivity 0.1, 100 \+- 1 boxes\): 1001 centres in a row found no box"),
])
def test_bad_arguments_raise_the_librarys_message(keywords, message):
    with pytest.raises(ValueError, match=message):
        pelmora.queries(**keywords)


@pytest.mark.parametrize("keywords,text", [
    (dict(k="3"), r"pelmora.queries\(\): k must be a whole number, not str"),
    (dict(k=[1, 2.5]), r"pelmora.queries\(\): k must be a whole number, not float"),
    (dict(selectivity="0.1"), r"pelmora.queries\(\): selectivity must be a number, not str"),
    (dict(query_centres=1), r"pelmora.queries\(\): query_centres must be a str, not int"),
    (dict(answers=1), r"pelmora.queries\(\): answers must be True or False, not int"),
    (dict(boxes="3"), r"pelmora.queries\(\): boxes must be a whole number, not str"),
    (dict(query_sed=3), r"pelmora.queries\(\) got an unexpected keyword argument 'query_sed'"),
])
def test_wrong_kinds_of_values_raise_type_error(keywords, text):
    with pytest.raises(TypeError, match=text):
        pelmora.queries(**keywords)


def test_queries_is_documented_with_its_signature():
    parameters = inspect.signature(pelmora.queries).parameters
    generate = inspect.signature(pelmora.generate).parameters
    assert list(parameters)[:len(generate)] == list(generate)
    workload = {name: p.default for name, p in parameters.items() if p.kind == p.KEYWORD_ONLY}
    assert workload == dict(range_queries=0, selectivity=[0.0001, 0.001, 0.01], tolerance=0.01,
                            query_area=[], query_aspect=1.0, query_centres="data",
                            knn_queries=0, k=[10], query_seed=1, answers=True)
    assert pelmora.queries.__doc__.startswith("Make a query workload")
