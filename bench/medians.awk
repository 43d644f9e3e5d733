# Reads the JSON that a Google Benchmark program writes (--benchmark_out_format=json) and prints one
# line for every numeric field of every median of the repetitions: program|benchmark|field|value,
# real and CPU times in milliseconds. The text is read token by token, so its line breaks,
# indentation and field order do not matter.
#   awk -v prog=bench_help -f bench/medians.awk bench_help.json

function begin_entry() {
    name = ""
    aggregate = ""
    unit = "ms"
    n = 0
}

function end_entry(   i, f, v) {
    if (aggregate != "median")
        return
    sub(/_median$/, "", name)
    f = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1
    for (i = 1; i <= n; ++i) {
        v = vals[i]
        if (keys[i] == "real_time" || keys[i] == "cpu_time")
            v = v * f
        printf "%s|%s|%s|%s\n", prog, name, keys[i], v
    }
}

{ text = text $0 "\n" }

END {
    # depth 1: the whole object; 2: the "benchmarks" list; 3: one benchmark's fields.
    depth = 0
    iskey = 0
    key = ""
    inlist = 0
    while (text != "") {
        if (match(text, /^[ \t\r\n]+/)) {
            text = substr(text, RLENGTH + 1)
            continue
        }
        c = substr(text, 1, 1)
        if (c == "\"") {
            if (!match(text, /^"([^"\\]|\\.)*"/))
                break # a string that does not end: the file was cut off
            token = substr(text, 2, RLENGTH - 2)
            text = substr(text, RLENGTH + 1)
            if (iskey) {
                key = token
                iskey = 0
            } else if (inlist && depth == 3) {
                if (key == "name")
                    name = token
                else if (key == "aggregate_name")
                    aggregate = token
                else if (key == "time_unit")
                    unit = token
            }
            continue
        }
        if (index("{}[],:", c)) {
            text = substr(text, 2)
            if (c == "{") {
                object[++depth] = 1
                iskey = 1
                if (inlist && depth == 3)
                    begin_entry()
            } else if (c == "[") {
                object[++depth] = 0
                iskey = 0
                if (depth == 2 && key == "benchmarks")
                    inlist = 1
            } else if (c == "}" || c == "]") {
                if (inlist && depth == 3 && c == "}")
                    end_entry()
                if (depth == 2)
                    inlist = 0
                --depth
                iskey = 0
            } else if (c == ",") {
                iskey = object[depth]
            } else {
                iskey = 0
            }
            continue
        }
        # A bare value: a number, true, false, null, NaN ...
        match(text, /^[^ \t\r\n,:{}\[\]"]+/)
        token = substr(text, 1, RLENGTH)
        text = substr(text, RLENGTH + 1)
        if (inlist && depth == 3 && token ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) {
            keys[++n] = key
            vals[n] = token
        }
    }
}
