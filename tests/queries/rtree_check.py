"""Checks the exact answers of Pelmora's query workloads against libspatialindex (python3-rtree).

Usage: rtree_check.py QUERY_DRIVER WORK_FOLDER
For each dataset below, runs the query driver (query_driver.cpp) into a folder, loads its boxes
into an rtree index, and requires:
- every range query's answer: the ascending ids rtree finds intersecting the query box (closed
  boxes on both sides), and as many as its count column;
- every kNN answer: the k boxes nearest to the point by (squared distance, id) among those rtree
  returns as nearest (rtree returns every box tied at the k-th distance), distances computed
  exactly in integers here.
One-dimensional boxes and points go to rtree as two-dimensional ones on y = 0.
"""
import csv
import pathlib
import subprocess
import sys

from rtree import index as rtree_index

# dimension, distribution kind, seed
DATASETS = [(1, 0, 3), (2, 1, 5), (2, 6, 7), (3, 0, 11), (3, 5, 13)]


def read_answers(path):
    answers = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        head, _, rest = line.partition(":")
        assert int(head) == number, f"{path}: line {number} is numbered {head}"
        answers.append([int(v) for v in rest.split()])
    return answers


def squared_distance(point, low, high):
    total = 0
    for p, lo, hi in zip(point, low, high):
        gap = lo - p if p < lo else (p - hi if p > hi else 0)
        total += gap * gap
    return total


def check(driver, folder, dimension, kind, seed):
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run([driver, str(folder), str(dimension), str(kind), str(seed)], check=True)
    with open(folder / "boxes.csv", newline="") as f:
        rows = list(csv.reader(f))[1:]
    boxes = {}
    for row in rows:
        values = [int(v) for v in row]
        boxes[values[0]] = (values[1:1 + dimension], values[1 + dimension:])
    properties = rtree_index.Property()
    properties.dimension = max(dimension, 2)

    def region(low, high):
        if dimension == 1:
            return (low[0], 0, high[0], 0)
        return tuple(low) + tuple(high)

    tree = rtree_index.Index(properties=properties)
    for number, (low, high) in boxes.items():
        tree.insert(number, region(low, high))

    with open(folder / "range.csv", newline="") as f:
        queries = list(csv.DictReader(f))
    answers = read_answers(folder / "range_answers.txt")
    assert len(queries) == len(answers) == 200, (len(queries), len(answers))
    axes = "xyz"[:dimension]
    for q, answer in zip(queries, answers):
        low = [int(q[a + "1"]) for a in axes]
        high = [int(q[a + "2"]) for a in axes]
        expected = sorted(tree.intersection(region(low, high)))
        assert answer == expected, f"range query {q['query']}: {answer[:10]}... != {expected[:10]}..."
        assert int(q["count"]) == len(expected), f"range query {q['query']}: count"

    with open(folder / "knn.csv", newline="") as f:
        queries = list(csv.DictReader(f))
    answers = read_answers(folder / "knn_answers.txt")
    assert len(queries) == len(answers) == 200
    for q, answer in zip(queries, answers):
        k = int(q["k"])
        point = [int(q[a]) for a in axes]
        found = set(tree.nearest(region(point, point), k))
        ranked = sorted((squared_distance(point, *boxes[n]), n) for n in found)
        assert answer == [n for _, n in ranked[:k]], f"kNN query {q['query']}: {answer} != {ranked[:k]}"
    print(f"dimension {dimension}, kind {kind}, seed {seed}: 200 range and 200 kNN answers agree")


def main():
    driver, work = sys.argv[1], pathlib.Path(sys.argv[2])
    for dimension, kind, seed in DATASETS:
        check(driver, work / f"d{dimension}k{kind}s{seed}", dimension, kind, seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
