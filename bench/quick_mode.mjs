// `bench/run --quick` sets QUARN_BENCH_QUICK=1: each benchmark then runs once over small sizes, only
// to show that it still runs and prints its figures. Those figures are not comparable with a full run's.
const quick = process.env.QUARN_BENCH_QUICK === "1";

/** `full` in an ordinary run, `short` in a quick one. */
export const pick = (full, short) => (quick ? short : full);
