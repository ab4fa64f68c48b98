#!/usr/bin/env bash
# Times whole runs of the program, from start to exit, for `cli list` and `cli get` on generated
# libraries of 1,000 and 10,000 prompts, beside the sqlite3 shell reading the same rows as JSON.
# Usage: bench/cli_bench.sh [build folder]   (RUNS=<n> sets the runs per figure, 20 by default)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench}
runs=${RUNS:-20}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BENCH=ON >/dev/null
cmake --build "$build" --target quillstacks qs_generate_library >/dev/null
program=$build/src/main/quillstacks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows `list` answers: bank and type names, tag names, the block count, and the name and text
# its label comes from. Counts and tag lists are grouped once, not looked up per prompt.
list_sql="WITH block_counts AS (SELECT prompt_id, count(*) AS n FROM blocks WHERE prompt_id IS NOT NULL GROUP BY prompt_id),
  tag_names AS (SELECT pt.prompt_id, json_group_array(g.name) AS names FROM prompt_tags pt JOIN tags g ON g.id = pt.tag_id
                GROUP BY pt.prompt_id)
SELECT p.id, p.name, p.text, b.name AS bank, t.name AS type, p.flagged, p.copy_count AS copyCount,
  coalesce(tn.names, '[]') AS tags, coalesce(bc.n, 0) AS blocks
FROM prompts p JOIN banks b ON b.id = p.bank_id LEFT JOIN prompt_types t ON t.id = p.prompt_type_id
  LEFT JOIN block_counts bc ON bc.prompt_id = p.id LEFT JOIN tag_names tn ON tn.prompt_id = p.id ORDER BY p.id"

# One prompt in full: its row, tags, choices and own blocks with their options.
get_sql() {
  echo "SELECT p.*, b.name AS bank, t.name AS type,
  (SELECT json_group_array(g.name) FROM prompt_tags pt JOIN tags g ON g.id = pt.tag_id WHERE pt.prompt_id = p.id) AS tags,
  (SELECT json_group_array(c.option_id) FROM block_choices c WHERE c.prompt_id = p.id) AS chosenOptionIds,
  (SELECT json_group_array(json_object('id', k.id, 'key', k.key, 'mode', k.mode, 'options',
     (SELECT json_group_array(json_object('id', o.id, 'name', o.name, 'text', o.text, 'flagged', o.flagged))
      FROM block_options o WHERE o.block_id = k.id ORDER BY o.position))) FROM blocks k WHERE k.prompt_id = p.id) AS blocks
FROM prompts p JOIN banks b ON b.id = p.bank_id LEFT JOIN prompt_types t ON t.id = p.prompt_type_id WHERE p.id = $1"
}

# Milliseconds per run of the command, averaged over $runs runs after one warm-up run.
per_run() {
  "$@" >/dev/null
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
}

printf '%-8s %-5s %12s %12s %7s\n' prompts cmd "cli ms" "sqlite3 ms" ratio
for prompts in 1000 10000; do
  library=$work/library-$prompts.sqlite3
  "$build/bench/qs_generate_library" "$library" "$prompts"
  id=$((prompts / 2))
  for command in list get; do
    if [ "$command" = list ]; then
      cli=$(per_run "$program" cli --library "$library" list)
      shell=$(per_run sqlite3 -json "$library" "$list_sql")
    else
      cli=$(per_run "$program" cli --library "$library" get "$id")
      shell=$(per_run sqlite3 -json "$library" "$(get_sql "$id")")
    fi
    awk -v p="$prompts" -v c="$command" -v a="$cli" -v b="$shell" \
      'BEGIN { printf "%-8s %-5s %12.1f %12.1f %6.1fx\n", p, c, a, b, a / b }'
  done
done
