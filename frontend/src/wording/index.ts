export { serviceErrorMessage, thrownMessage, creditsRemainingFrom } from "./errors";
export { progressPercent, compactCount, wholeNumber } from "./numbers";
export { ledgerTime, clockTime } from "./dates";
export { StageWording, stageText, isFinishedStatus, isFailedStatus } from "./stages";
export { LedgerKindLabels, ledgerLabel } from "./ledger";
export { timestampedName, safeMp4Name } from "./files";
export { linkPlatform, type LinkPlatform } from "./links";
export { cameraProblem, NoCameraSentence } from "./camera";
export { finiteNumber, trimmedText, countryText, sameRowKeys, rowKeys, isObject } from "./values";
