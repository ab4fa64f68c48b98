export function readPieces(response: Response, take: (piece: Uint8Array) => void): Promise<void>;
export function decodeAll(pieces: Uint8Array[]): string;
